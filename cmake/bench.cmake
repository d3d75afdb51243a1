# `make bench`: the C++ timer over the classes and the trivial MEX functions
# that bench/bench.m measures the modules against. Built in the octave
# flavour, next to the modules it is compared with and from the same class
# libraries, and only on request (target bench_tools): timing is no test.
if(FLAVOUR STREQUAL "octave")
  add_executable(bench_classes EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/bench_classes.cpp)
  target_link_libraries(bench_classes PRIVATE cata_camera omni_lines)
  set_target_properties(bench_classes PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

  find_program(MKOCTFILE mkoctfile REQUIRED)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  # bench_floor and its two variants (bench/bench_floor.c).
  set(floors)
  foreach(variant "bench_floor;" "bench_floor_written;-DWRITTEN"
                  "bench_floor_unfilled;-DWRITTEN;-DUNFILLED")
    list(POP_FRONT variant name)
    set(floor ${CMAKE_BINARY_DIR}/bench/${name}.mex)
    add_custom_command(OUTPUT ${floor}
      COMMAND ${MKOCTFILE} --mex ${variant} -o ${floor} ${CMAKE_SOURCE_DIR}/bench/bench_floor.c
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bench
      DEPENDS ${CMAKE_SOURCE_DIR}/bench/bench_floor.c
      COMMENT "Building the trivial MEX function ${name} with mkoctfile")
    list(APPEND floors ${floor})
  endforeach()

  add_custom_target(bench_tools DEPENDS bench_classes ${floors})
endif()

# bench/calibration.m compares CataCamera.calibrate with OpenCV's omnidir
# calibration, and the rectification kernels are compared with the omnidir
# module's maps and remapping, when OpenCV's contrib modules
# (libopencv-contrib-dev, a developer's dependency) are installed. Debian's
# package has no CMake package file: header and libraries are looked up
# directly. `make bench` runs each comparison that was built.
if(FLAVOUR STREQUAL "octave")
  find_path(OMNIDIR_INCLUDE_DIR opencv2/ccalib/omnidir.hpp PATH_SUFFIXES opencv4)
  find_library(OPENCV_CCALIB opencv_ccalib)
  find_library(OPENCV_CORE opencv_core)
  find_library(OPENCV_IMGPROC opencv_imgproc)
  if(OMNIDIR_INCLUDE_DIR AND OPENCV_CCALIB AND OPENCV_CORE)
    add_executable(bench_omnidir EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/bench_omnidir.cpp)
    target_include_directories(bench_omnidir SYSTEM PRIVATE ${OMNIDIR_INCLUDE_DIR})
    target_link_libraries(bench_omnidir PRIVATE ${OPENCV_CCALIB} ${OPENCV_CORE})
    set_target_properties(bench_omnidir PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    add_dependencies(bench_tools bench_omnidir)
    # bench/stereo_calibration.m: CataCamera.calibrate_stereo against the
    # peer's stereo calibration.
    add_executable(bench_omnidir_stereo EXCLUDE_FROM_ALL
                   ${CMAKE_SOURCE_DIR}/bench/bench_omnidir_stereo.cpp)
    target_include_directories(bench_omnidir_stereo SYSTEM PRIVATE ${OMNIDIR_INCLUDE_DIR})
    target_link_libraries(bench_omnidir_stereo PRIVATE ${OPENCV_CCALIB} ${OPENCV_CORE})
    set_target_properties(bench_omnidir_stereo PROPERTIES
                          RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
    add_dependencies(bench_tools bench_omnidir_stereo)
    if(OPENCV_IMGPROC)
      add_executable(bench_rectify_opencv EXCLUDE_FROM_ALL
                     ${CMAKE_SOURCE_DIR}/bench/bench_rectify_opencv.cpp)
      target_include_directories(bench_rectify_opencv SYSTEM PRIVATE ${OMNIDIR_INCLUDE_DIR})
      target_link_libraries(bench_rectify_opencv PRIVATE camera_kernels_core ${OPENCV_CCALIB}
                            ${OPENCV_IMGPROC} ${OPENCV_CORE})
      set_target_properties(bench_rectify_opencv PROPERTIES
                            RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
      add_dependencies(bench_tools bench_rectify_opencv)
    endif()
  endif()
  if(NOT TARGET bench_rectify_opencv)
    message(STATUS "OpenCV's omnidir module not found: make bench leaves out the comparison with it")
  endif()
endif()

# The comparison of the stereo rectification with OpenCV's, a test.
include(${CMAKE_CURRENT_LIST_DIR}/stereo_opencv.cmake)

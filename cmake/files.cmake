# Module camera_files: cameras in and out of OpenCV's FileStorage files
# (YAML, XML, JSON), read in a child process (isolated_call.h), and Kalibr's
# camchain files (YAML, with yaml-cpp). The libraries are found with
# pkg-config (Debian: libopencv-dev, libyaml-cpp-dev). The module is built in
# the Octave flavours; the readers and writers are tested in native and
# sanitize beside OpenCV's own reading and omnidirectional projection, when
# OpenCV and yaml-cpp are found there, and fuzzed in fuzz; nothing of it is
# built for i386 (the libraries are 64-bit here).
if(OCTAVE_HOST OR FLAVOUR MATCHES "^(native|sanitize|fuzz)$")
  set(files_required)
  if(OCTAVE_HOST)
    set(files_required REQUIRED)
  endif()
  find_package(PkgConfig ${files_required})
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(OPENCV ${files_required} opencv4)
    pkg_check_modules(YAML_CPP ${files_required} IMPORTED_TARGET yaml-cpp)
  endif()
  # Of OpenCV, FileStorage needs its core alone: the module loads no more.
  if(OPENCV_FOUND)
    find_library(OPENCV_CORE_LIBRARY opencv_core HINTS ${OPENCV_LIBRARY_DIRS} ${files_required})
  endif()

  if(OPENCV_CORE_LIBRARY AND YAML_CPP_FOUND)
    add_library(camera_files_core STATIC ${CMAKE_SOURCE_DIR}/camera_files/atomic_file.cpp
                                         ${CMAKE_SOURCE_DIR}/camera_files/opencv_file.cpp
                                         ${CMAKE_SOURCE_DIR}/camera_files/kalibr_file.cpp
                                         ${CMAKE_SOURCE_DIR}/camera_files/isolated_call.cpp)
    target_include_directories(camera_files_core PUBLIC ${CMAKE_SOURCE_DIR}/camera_files)
    target_include_directories(camera_files_core SYSTEM PRIVATE ${OPENCV_INCLUDE_DIRS})
    target_link_libraries(camera_files_core PUBLIC ${OPENCV_CORE_LIBRARY} PkgConfig::YAML_CPP)
  else()
    message(STATUS "OpenCV (opencv4) or yaml-cpp not found by pkg-config: "
                   "the tests of camera_files are left out")
  endif()
endif()

if(OCTAVE_HOST)
  add_mex_module(camera_files camera_files/camera_files_module.cpp ${BINDING_ENTRY})
  target_link_libraries(camera_files PRIVATE binding camera_files_core)
  # Its help file joins the Octave suite with the other modules' (tests.cmake).
endif()

# The C++ tests: round trips through both formats, bad files, and OpenCV's
# FileStorage and omnidir projection against the camera core on a written file.
if(BUILD_HOST_TESTS AND TARGET camera_files_core)
  find_library(OPENCV_CCALIB_LIBRARY opencv_ccalib HINTS ${OPENCV_LIBRARY_DIRS})
  if(OPENCV_CCALIB_LIBRARY)
    add_executable(camera_files_tests ${CMAKE_SOURCE_DIR}/tests/files/test_camera_files.cpp)
    target_include_directories(camera_files_tests SYSTEM PRIVATE ${OPENCV_INCLUDE_DIRS})
    target_link_libraries(camera_files_tests PRIVATE camera_files_core camera_core
                          ${OPENCV_CCALIB_LIBRARY} gmock gtest_main)
    target_compile_definitions(camera_files_tests PRIVATE SOURCE_DIR="${CMAKE_SOURCE_DIR}")
    gtest_discover_tests(camera_files_tests TEST_PREFIX "${FLAVOUR}.files.")
  else()
    message(STATUS "OpenCV's ccalib (omnidir) not found: the tests of camera_files are left out")
  endif()
endif()

# The readers on hostile files, and the round trip of every file that reads
# (tests/files/fuzz_camera_files.cpp), a minute like the modules' targets.
if(FLAVOUR STREQUAL "fuzz" AND TARGET camera_files_core)
  add_executable(fuzz_camera_files ${CMAKE_SOURCE_DIR}/tests/files/fuzz_camera_files.cpp)
  target_link_libraries(fuzz_camera_files PRIVATE camera_files_core)
  target_link_options(fuzz_camera_files PRIVATE -fsanitize=fuzzer)
  add_test(NAME fuzz.camera_files
           COMMAND ${CMAKE_SOURCE_DIR}/tests/fuzz/run_fuzzer.sh $<TARGET_FILE:fuzz_camera_files>
                   ${CMAKE_SOURCE_DIR}/tests/files/corpus ${CMAKE_BINARY_DIR}/fuzzing/camera_files)
  set_tests_properties(fuzz.camera_files PROPERTIES LABELS fuzz TIMEOUT 86400)
endif()

# CataCamera.stereo_rectify against OpenCV's omnidir module on the same rigs,
# in the octave flavour when OpenCV's contrib modules are installed (found as
# bench.cmake finds them): tests/opencv/stereo_rectify_opencv prints
# cv::omnidir::stereoRectify's rotations of the rigs it reads, and the
# Octave test tests/octave/stereo_opencv.m compares them with the method's.
if(FLAVOUR STREQUAL "octave")
  find_path(OMNIDIR_INCLUDE_DIR opencv2/ccalib/omnidir.hpp PATH_SUFFIXES opencv4)
  find_library(OPENCV_CCALIB opencv_ccalib)
  find_library(OPENCV_CORE opencv_core)
  if(OMNIDIR_INCLUDE_DIR AND OPENCV_CCALIB AND OPENCV_CORE)
    add_executable(stereo_rectify_opencv ${CMAKE_SOURCE_DIR}/tests/opencv/stereo_rectify_opencv.cpp)
    target_include_directories(stereo_rectify_opencv SYSTEM PRIVATE ${OMNIDIR_INCLUDE_DIR})
    target_link_libraries(stereo_rectify_opencv PRIVATE ${OPENCV_CCALIB} ${OPENCV_CORE})
    add_test(NAME ${FLAVOUR}.stereo_opencv
             COMMAND ${OCTAVE_CLI} --no-gui --norc --quiet --no-history
                     ${CMAKE_SOURCE_DIR}/tests/octave/run_tests.m ${CMAKE_BINARY_DIR}
                     ${CMAKE_SOURCE_DIR}/tests/octave/stereo_opencv.m)
    set_tests_properties(${FLAVOUR}.stereo_opencv PROPERTIES ENVIRONMENT
      "${octave_environment};STEREO_RECTIFY_OPENCV=$<TARGET_FILE:stereo_rectify_opencv>")
  else()
    message(STATUS "OpenCV's omnidir module not found: stereo_rectify is not compared with it")
  endif()
endif()

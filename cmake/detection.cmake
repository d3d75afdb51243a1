# Module camera_detection: calibration boards found in images, on OpenCV's
# calib3d and aruco (Debian's libopencv-dev and libopencv-contrib-dev). Built
# in the Octave flavours only (octave-asan compiles it under the sanitizers
# as it does everything), never for i386; its help file's tests join the
# Octave suite.
if(OCTAVE_HOST)
  find_package(OpenCV REQUIRED COMPONENTS core imgproc calib3d aruco)
  find_package(Threads REQUIRED)

  add_library(detection_core STATIC ${CMAKE_SOURCE_DIR}/camera_detection/checkerboard.cpp
                                    ${CMAKE_SOURCE_DIR}/camera_detection/charuco.cpp
                                    ${CMAKE_SOURCE_DIR}/camera_detection/subpixel.cpp
                                    ${CMAKE_SOURCE_DIR}/camera_detection/through_camera.cpp)
  target_include_directories(detection_core PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/camera_detection)
  target_include_directories(detection_core SYSTEM PUBLIC ${OpenCV_INCLUDE_DIRS})
  target_link_libraries(detection_core PUBLIC opencv_core opencv_imgproc opencv_calib3d
                                              opencv_aruco Threads::Threads)

  add_mex_module(camera_detection camera_detection/camera_detection_module.cpp ${BINDING_ENTRY})
  target_link_libraries(camera_detection PRIVATE binding detection_core)
  # Its help file joins the Octave suite with the other modules' (tests.cmake).
endif()

# Module camera_calibration: the calibration of the camera from views of a
# board, on Ceres Solver and Eigen. The module is built in the Octave flavours
# (64-bit, where Ceres links; octave-asan compiles it under the sanitizers as
# it does everything), the solver's host tests in native and sanitize, its
# sources into a fuzz target in fuzz; never anything of it for i386.
if(OCTAVE_HOST OR FLAVOUR MATCHES "^(native|sanitize|fuzz)$")
  find_package(Ceres 2.0 REQUIRED)

  add_library(calibration_solver STATIC
    ${CMAKE_SOURCE_DIR}/camera_calibration/calibration.cpp
    ${CMAKE_SOURCE_DIR}/camera_calibration/covariance.cpp
    ${CMAKE_SOURCE_DIR}/camera_calibration/initial_guess.cpp
    ${CMAKE_SOURCE_DIR}/camera_calibration/poses.cpp
    ${CMAKE_SOURCE_DIR}/camera_calibration/reprojection.cpp
    ${CMAKE_SOURCE_DIR}/camera_calibration/robust_statistics.cpp
    ${CMAKE_SOURCE_DIR}/camera_calibration/solver_log.cpp
    ${CMAKE_SOURCE_DIR}/camera_calibration/solver_runs.cpp
    ${CMAKE_SOURCE_DIR}/camera_calibration/stereo_calibration.cpp
    ${CMAKE_SOURCE_DIR}/camera_calibration/stereo_reprojection.cpp
    ${CMAKE_SOURCE_DIR}/camera_calibration/stereo_start.cpp)
  target_include_directories(calibration_solver PUBLIC ${CMAKE_SOURCE_DIR}
                             ${CMAKE_SOURCE_DIR}/camera_calibration)
  target_link_libraries(calibration_solver PUBLIC Ceres::ceres)
endif()

if(OCTAVE_HOST OR FLAVOUR STREQUAL "fuzz")
  add_mex_module(camera_calibration camera_calibration/camera_calibration_module.cpp
                 ${BINDING_ENTRY})
  target_link_libraries(camera_calibration PRIVATE binding calibration_solver)
endif()

if(BUILD_HOST_TESTS AND TARGET calibration_solver)
  add_executable(calibration_tests ${CMAKE_SOURCE_DIR}/tests/calibration/test_calibration_solver.cpp
                 ${CMAKE_SOURCE_DIR}/tests/calibration/test_stereo_solver.cpp)
  target_link_libraries(calibration_tests PRIVATE calibration_solver gtest_main)
  gtest_discover_tests(calibration_tests TEST_PREFIX "${FLAVOUR}.calibration.")
endif()

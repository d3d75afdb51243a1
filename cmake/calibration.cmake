# Module camera_calibration: the calibration of the camera from views of a
# board, on Ceres Solver and Eigen. Built in the Octave flavour (64-bit, where
# Ceres links) and there also under the sanitizers, never for i386.
if(FLAVOUR STREQUAL "octave")
  find_package(Ceres 2.0 REQUIRED)

  set(calibration_sources
    ${CMAKE_SOURCE_DIR}/camera_calibration/calibration.cpp
    ${CMAKE_SOURCE_DIR}/camera_calibration/covariance.cpp
    ${CMAKE_SOURCE_DIR}/camera_calibration/initial_guess.cpp
    ${CMAKE_SOURCE_DIR}/camera_calibration/reprojection.cpp)
  add_library(calibration_solver STATIC ${calibration_sources})
  target_include_directories(calibration_solver PUBLIC ${CMAKE_SOURCE_DIR}
                             ${CMAKE_SOURCE_DIR}/camera_calibration)
  target_compile_options(calibration_solver PUBLIC ${model_fp_options})
  target_link_libraries(calibration_solver PUBLIC Ceres::ceres)

  add_mex_module(camera_calibration camera_calibration/camera_calibration_module.cpp
                 ${BINDING_ENTRY})
  target_link_libraries(camera_calibration PRIVATE binding calibration_solver)

  # The same under AddressSanitizer and UndefinedBehaviorSanitizer, beside the
  # other modules of build/octave/asan.
  set(calibration_asan_options -fsanitize=address,undefined,float-cast-overflow
                               -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_library(calibration_solver_asan STATIC ${calibration_sources})
  target_include_directories(calibration_solver_asan PUBLIC ${CMAKE_SOURCE_DIR}
                             ${CMAKE_SOURCE_DIR}/camera_calibration)
  target_compile_options(calibration_solver_asan PUBLIC ${model_fp_options}
                         PRIVATE ${calibration_asan_options})
  target_link_libraries(calibration_solver_asan PUBLIC Ceres::ceres)
  add_mex_module(camera_calibration_asan camera_calibration/camera_calibration_module.cpp
                 ${BINDING_ENTRY})
  set_target_properties(camera_calibration_asan PROPERTIES OUTPUT_NAME camera_calibration
                        LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/asan)
  target_compile_options(camera_calibration_asan PRIVATE ${calibration_asan_options})
  target_link_options(camera_calibration_asan PRIVATE ${calibration_asan_options})
  target_link_libraries(camera_calibration_asan PRIVATE binding calibration_solver_asan)
endif()

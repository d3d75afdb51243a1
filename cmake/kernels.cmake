# camera_kernels: loops over whole images on the camera core, several threads
# each; built wherever the three modules are.
find_package(Threads REQUIRED)

add_library(camera_kernels_core STATIC ${CMAKE_SOURCE_DIR}/camera_kernels/refine_lift.cpp
                                       ${CMAKE_SOURCE_DIR}/camera_kernels/rectify_map.cpp
                                       ${CMAKE_SOURCE_DIR}/camera_kernels/remap.cpp
                                       ${CMAKE_SOURCE_DIR}/camera_kernels/tap_blend.cpp)
target_include_directories(camera_kernels_core PUBLIC ${CMAKE_SOURCE_DIR}
                                                      ${CMAKE_SOURCE_DIR}/camera_kernels)
target_compile_options(camera_kernels_core PRIVATE ${KERNEL_FLAGS})
target_link_libraries(camera_kernels_core PUBLIC camera_core Threads::Threads)

add_mex_module(camera_kernels camera_kernels/camera_kernels_module.cpp ${BINDING_ENTRY})
target_link_libraries(camera_kernels PRIVATE binding camera_kernels_core)

if(BUILD_HOST_TESTS)
  target_sources(model_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/model/test_refinement.cpp
                                     ${CMAKE_SOURCE_DIR}/tests/model/test_rectify_map.cpp
                                     ${CMAKE_SOURCE_DIR}/tests/model/test_remap.cpp
                                     ${CMAKE_SOURCE_DIR}/tests/model/test_parallel_for.cpp)
  target_link_libraries(model_tests PRIVATE camera_kernels_core)
endif()

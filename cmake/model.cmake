# The camera model: plain C++ classes over one core (camera/), no MEX host
# needed. The core is compiled once, with KERNEL_FLAGS for its block loops,
# and both classes link it; FP_FLAGS hold for all code (CMakeLists.txt).
get_filename_component(model_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

file(GLOB core_sources CONFIGURE_DEPENDS ${model_root}/camera/*.cpp)
add_library(camera_core STATIC ${core_sources})
target_include_directories(camera_core PUBLIC ${model_root})
target_compile_options(camera_core PRIVATE ${KERNEL_FLAGS})

add_library(cata_camera STATIC ${model_root}/dioptre/CataCamera.cpp
                               ${model_root}/dioptre/CataCamera_blocks.cpp)
target_link_libraries(cata_camera PUBLIC camera_core)

add_library(omni_lines STATIC ${model_root}/meridian/OmniLines.cpp
                              ${model_root}/meridian/OmniLines_blocks.cpp)
target_link_libraries(omni_lines PUBLIC camera_core)

# CataCamera's warnings reach the command window through command_window_print
# (camera/command_window.h): dioptre/command_window_mex.cpp defines it on top
# of mexPrintf for the module, the tests have a capturing definition.

if(BUILD_HOST_TESTS)
  add_executable(model_tests
    ${model_root}/tests/model/test_cata_camera.cpp
    ${model_root}/tests/model/test_projection.cpp
    ${model_root}/tests/model/test_lifting.cpp
    ${model_root}/tests/model/test_omni_lines.cpp
    ${model_root}/tests/model/test_build_identity.cpp
    ${model_root}/tests/model/test_blocks.cpp
    ${model_root}/tests/model/test_parameter_jacobian.cpp
    ${model_root}/tests/model/model_test_support.cpp
    ${model_root}/tests/model/command_window_capture.cpp)
  target_link_libraries(model_tests PRIVATE cata_camera omni_lines gtest_main)
  gtest_discover_tests(model_tests TEST_PREFIX "${FLAVOUR}.model.")
endif()

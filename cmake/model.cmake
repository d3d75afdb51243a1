# The camera model: plain C++ classes over one header-only core (camera/),
# no MEX host needed.
get_filename_component(model_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# The model's results depend on every product and sum being rounded as
# written (exact relations between CataCamera and OmniLines, the same bits on
# i386 and x86-64): no fused multiply-add, no fast-math, and the square root
# as the one correctly rounded instruction, without a call into libm for
# errno.  PUBLIC, so that code built on the inline core gets them too.
set(model_fp_options -ffp-contract=off -fno-fast-math -fno-math-errno)

add_library(cata_camera STATIC ${model_root}/dioptre/CataCamera.cpp
                               ${model_root}/dioptre/CataCamera_blocks.cpp
                               ${model_root}/camera/block_operations.cpp)
target_include_directories(cata_camera PUBLIC ${model_root})
target_compile_options(cata_camera PUBLIC ${model_fp_options})

add_library(omni_lines STATIC ${model_root}/meridian/OmniLines.cpp
                              ${model_root}/meridian/OmniLines_blocks.cpp
                              ${model_root}/camera/block_operations.cpp)
target_include_directories(omni_lines PUBLIC ${model_root})
target_compile_options(omni_lines PUBLIC ${model_fp_options})

# The block operations are loops over many points: vectorise them fully.
set_source_files_properties(${model_root}/camera/block_operations.cpp
                            PROPERTIES COMPILE_OPTIONS "-O3")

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
    ${model_root}/tests/model/model_test_support.cpp
    ${model_root}/tests/model/command_window_capture.cpp)
  target_link_libraries(model_tests PRIVATE cata_camera omni_lines gtest_main)
  gtest_discover_tests(model_tests TEST_PREFIX "${FLAVOUR}.model.")
endif()

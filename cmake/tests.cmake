# Test hosts. i386, native and sanitize: the C++ host (GoogleTest, modules
# loaded with dlopen) and the ELF checks of the built modules.
if(BUILD_HOST_TESTS)
  file(GLOB host_test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/host/test_*.cpp)
  add_executable(host_tests tests/host/module_host.cpp ${host_test_sources})
  target_include_directories(host_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/host ${CMAKE_SOURCE_DIR}/binding)
  target_compile_definitions(host_tests PRIVATE MODULE_DIR="${CMAKE_BINARY_DIR}"
                             MODULE_SUFFIX="${MEX_SUFFIX}" SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_link_options(host_tests PRIVATE -Wl,--no-as-needed)
  target_link_libraries(host_tests PRIVATE mx mex mat ${CMAKE_DL_LIBS} gmock gtest_main)
  add_dependencies(host_tests dioptre meridian sampler camera_kernels camera_console)
  gtest_discover_tests(host_tests TEST_PREFIX "${FLAVOUR}.host." DISCOVERY_TIMEOUT 60)

  foreach(module dioptre meridian sampler camera_kernels camera_console)
    add_test(NAME ${FLAVOUR}.elf.${module}
             COMMAND ${CMAKE_SOURCE_DIR}/tests/elf/check_module.sh ${FLAVOUR}
                     $<TARGET_FILE:${module}>)
  endforeach()
endif()

# octave and octave-asan: the Octave suite against the flavour's modules.
if(OCTAVE_HOST)
  find_program(OCTAVE_CLI octave-cli REQUIRED)
  set(octave_environment MODULE_DIR=${CMAKE_BINARY_DIR} SOURCE_DIR=${CMAKE_SOURCE_DIR})
  if(SANITIZED)
    # Octave itself is not instrumented: the runtime comes first by
    # LD_PRELOAD, and Octave's own allocations are not reported as leaks.
    # Allocation stacks two frames deep keep the interpreter, which allocates
    # all the time, at a few times its normal speed instead of ten; reports
    # keep the full stack of the faulty access.
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                    OUTPUT_VARIABLE asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
    if(NOT IS_ABSOLUTE "${asan_runtime}")
      message(FATAL_ERROR "${CMAKE_CXX_COMPILER} has no AddressSanitizer runtime to preload")
    endif()
    list(APPEND octave_environment LD_PRELOAD=${asan_runtime}
                ASAN_OPTIONS=detect_leaks=0:malloc_context_size=2)
  endif()
  file(GLOB octave_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/octave/test_*.m)
  # Each module's help file goes beside the module, where `help` finds it
  # while the module runs; its tests join the suite.
  foreach(module dioptre meridian sampler camera_calibration camera_kernels camera_console
                 camera_files camera_detection)
    configure_file(${module}/${module}.m ${CMAKE_BINARY_DIR}/${module}.m COPYONLY)
    list(APPEND octave_tests ${CMAKE_SOURCE_DIR}/${module}/${module}.m)
  endforeach()
  foreach(file IN LISTS octave_tests)
    get_filename_component(name ${file} NAME_WE)
    if(NOT name MATCHES "^test_")
      set(name help_${name})
    endif()
    add_test(NAME ${FLAVOUR}.${name}
             COMMAND ${OCTAVE_CLI} --no-gui --norc --quiet --no-history
                     ${CMAKE_SOURCE_DIR}/tests/octave/run_tests.m ${CMAKE_BINARY_DIR} ${file})
    set_tests_properties(${FLAVOUR}.${name} PROPERTIES ENVIRONMENT "${octave_environment}")
  endforeach()
endif()

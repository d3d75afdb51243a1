# Test hosts. i386 and native: the C++ host (GoogleTest, modules loaded with
# dlopen) and the ELF checks of the built modules. octave: the Octave suite.
if(BUILD_HOST_TESTS)
  file(GLOB host_test_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/host/test_*.cpp)
  add_executable(host_tests tests/host/module_host.cpp ${host_test_sources})
  target_include_directories(host_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/host ${CMAKE_SOURCE_DIR}/binding)
  target_compile_definitions(host_tests PRIVATE MODULE_DIR="${CMAKE_BINARY_DIR}"
                             MODULE_SUFFIX="${MEX_SUFFIX}" SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_link_options(host_tests PRIVATE -Wl,--no-as-needed)
  target_link_libraries(host_tests PRIVATE mx mex mat ${CMAKE_DL_LIBS} gmock gtest_main)
  add_dependencies(host_tests dioptre meridian sampler)
  gtest_discover_tests(host_tests TEST_PREFIX "${FLAVOUR}.host." DISCOVERY_TIMEOUT 60)

  foreach(module dioptre meridian sampler)
    add_test(NAME ${FLAVOUR}.elf.${module}
             COMMAND ${CMAKE_SOURCE_DIR}/tests/elf/check_module.sh ${FLAVOUR}
                     $<TARGET_FILE:${module}>)
  endforeach()
endif()

if(FLAVOUR STREQUAL "octave")
  find_program(OCTAVE_CLI octave-cli REQUIRED)
  file(GLOB octave_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/octave/test_*.m)
  foreach(file IN LISTS octave_tests)
    get_filename_component(name ${file} NAME_WE)
    add_test(NAME octave.${name}
             COMMAND ${OCTAVE_CLI} --no-gui --norc --quiet --no-history
                     ${CMAKE_SOURCE_DIR}/tests/octave/run_tests.m ${CMAKE_BINARY_DIR} ${file})
    set_tests_properties(octave.${name} PROPERTIES
      ENVIRONMENT "MODULE_DIR=${CMAKE_BINARY_DIR};SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  endforeach()
endif()

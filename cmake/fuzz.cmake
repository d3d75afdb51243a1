# The fuzz flavour: one libFuzzer target per module, the module's own sources
# linked with the platform layer and the driver of tests/fuzz, so that
# nothing a caller passes may crash the host session. (The Octave suite under
# the sanitizers is the octave-asan flavour.)
if(FLAVOUR STREQUAL "fuzz")
  set(robust_modules dioptre meridian sampler camera_kernels camera_calibration)
  set(fuzz_dir ${CMAKE_SOURCE_DIR}/tests/fuzz)
  add_library(fuzz_driver STATIC ${fuzz_dir}/driver.cpp ${fuzz_dir}/messages.cpp)
  target_include_directories(fuzz_driver PUBLIC ${fuzz_dir})
  target_link_libraries(fuzz_driver PUBLIC mx mex)

  foreach(module IN LISTS robust_modules)
    get_target_property(sources ${module} SOURCES)
    get_target_property(includes ${module} INCLUDE_DIRECTORIES)
    get_target_property(links ${module} LINK_LIBRARIES)
    add_executable(fuzz_${module} ${fuzz_dir}/fuzz_${module}.cpp ${sources})
    if(includes)
      target_include_directories(fuzz_${module} PRIVATE ${includes})
    endif()
    target_link_libraries(fuzz_${module} PRIVATE fuzz_driver ${links})
    target_link_options(fuzz_${module} PRIVATE -fsanitize=fuzzer)

    # New inputs go to the build's corpus; the committed seeds are read only.
    add_test(NAME fuzz.${module}
             COMMAND ${fuzz_dir}/run_fuzzer.sh $<TARGET_FILE:fuzz_${module}>
                     ${fuzz_dir}/corpus/${module} ${CMAKE_BINARY_DIR}/fuzzing/${module})
    # A minute each, or FUZZ_SECONDS from the environment (make fuzz).
    set_tests_properties(fuzz.${module} PROPERTIES LABELS fuzz TIMEOUT 86400)
  endforeach()
  # This flavour builds the fuzz targets only: clang does not put the
  # sanitizer runtime into shared objects, so the module files would not link
  # with --no-undefined, and the host suite runs in the sanitize flavour.
  # camera_console takes no arguments to fuzz, and silencing standard output
  # would silence the fuzzer's own reports.
  foreach(target ${robust_modules} camera_console host_tests model_tests)
    if(TARGET ${target})
      set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
  endforeach()
endif()

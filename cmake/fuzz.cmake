# Robustness builds: nothing a caller passes may crash the host session.
#   fuzz    one libFuzzer target per module, the module's own sources linked
#           with the platform layer and the driver of tests/fuzz
#   octave  the modules once more under AddressSanitizer and
#           UndefinedBehaviorSanitizer (build/octave/asan), and the whole Octave
#           suite run against them in octave-cli with the sanitizer runtime
#           preloaded

# Copies of a module's own static libraries, compiled with the options in
# effect here; the interface libraries (binding, mex_api) are used as they are.
function(copy_static_library library copy)
  get_target_property(sources ${library} SOURCES)
  add_library(${copy} STATIC ${sources})
  foreach(property INCLUDE_DIRECTORIES COMPILE_OPTIONS COMPILE_DEFINITIONS
                   INTERFACE_INCLUDE_DIRECTORIES INTERFACE_COMPILE_OPTIONS)
    get_target_property(value ${library} ${property})
    if(value)
      set_property(TARGET ${copy} PROPERTY ${property} "${value}")
    endif()
  endforeach()
  get_target_property(links ${library} LINK_LIBRARIES)
  if(links)
    target_link_libraries(${copy} PUBLIC ${links})
  endif()
endfunction()

# The link libraries of a module, with `suffix` copies of its static ones.
function(module_libraries module suffix result)
  get_target_property(links ${module} LINK_LIBRARIES)
  set(out)
  foreach(link IN LISTS links)
    if(TARGET ${link})
      get_target_property(type ${link} TYPE)
      if(type STREQUAL "STATIC_LIBRARY")
        if(NOT TARGET ${link}${suffix})
          copy_static_library(${link} ${link}${suffix})
        endif()
        set(link ${link}${suffix})
      endif()
    endif()
    list(APPEND out ${link})
  endforeach()
  set(${result} ${out} PARENT_SCOPE)
endfunction()

set(robust_modules dioptre meridian sampler)

if(FLAVOUR STREQUAL "fuzz")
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
  foreach(target ${robust_modules} host_tests model_tests)
    if(TARGET ${target})
      set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
    endif()
  endforeach()
endif()

if(FLAVOUR STREQUAL "octave")
  set(asan_dir ${CMAKE_BINARY_DIR}/asan)
  set(asan_options -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all
                   -fno-omit-frame-pointer)
  foreach(module IN LISTS robust_modules)
    get_target_property(sources ${module} SOURCES)
    get_target_property(includes ${module} INCLUDE_DIRECTORIES)
    module_libraries(${module} _asan links)
    add_mex_module(${module}_asan ${sources})
    set_target_properties(${module}_asan PROPERTIES OUTPUT_NAME ${module}
                          LIBRARY_OUTPUT_DIRECTORY ${asan_dir})
    if(includes)
      target_include_directories(${module}_asan PRIVATE ${includes})
    endif()
    target_link_libraries(${module}_asan PRIVATE ${links})
  endforeach()
  foreach(library cata_camera omni_lines sampler_library)
    if(TARGET ${library}_asan)
      target_compile_options(${library}_asan PRIVATE ${asan_options})
    endif()
  endforeach()
  foreach(module IN LISTS robust_modules)
    target_compile_options(${module}_asan PRIVATE ${asan_options})
    target_link_options(${module}_asan PRIVATE ${asan_options})
  endforeach()

  # Octave itself is not instrumented: the runtime comes first by LD_PRELOAD,
  # and Octave's own allocations are not reported as leaks. Allocation stacks
  # two frames deep keep the interpreter, which allocates all the time, at a
  # few times its normal speed instead of ten; reports keep the full stack of
  # the faulty access.
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
                  OUTPUT_VARIABLE asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
  file(GLOB octave_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/octave/test_*.m)
  foreach(file IN LISTS octave_tests)
    get_filename_component(name ${file} NAME_WE)
    add_test(NAME octave-asan.${name}
             COMMAND ${OCTAVE_CLI} --no-gui --norc --quiet --no-history
                     ${CMAKE_SOURCE_DIR}/tests/octave/run_tests.m ${asan_dir} ${file})
    set_tests_properties(octave-asan.${name} PROPERTIES
      ENVIRONMENT "MODULE_DIR=${asan_dir};SOURCE_DIR=${CMAKE_SOURCE_DIR};LD_PRELOAD=${asan_runtime};ASAN_OPTIONS=detect_leaks=0:malloc_context_size=2")
  endforeach()
endif()

# `make bench`: the C++ timer over the classes and the trivial MEX function
# that bench/bench.m measures the modules against. Built in the octave
# flavour, next to the modules it is compared with and from the same class
# libraries, and only on request (target bench_tools): timing is no test.
if(FLAVOUR STREQUAL "octave")
  add_executable(bench_classes EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/bench/bench_classes.cpp)
  target_link_libraries(bench_classes PRIVATE cata_camera omni_lines)
  set_target_properties(bench_classes PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

  find_program(MKOCTFILE mkoctfile REQUIRED)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  set(bench_floor ${CMAKE_BINARY_DIR}/bench/bench_floor.mex)
  add_custom_command(OUTPUT ${bench_floor}
    COMMAND ${MKOCTFILE} --mex -o ${bench_floor} ${CMAKE_SOURCE_DIR}/bench/bench_floor.c
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bench
    DEPENDS ${CMAKE_SOURCE_DIR}/bench/bench_floor.c
    COMMENT "Building the trivial MEX function bench_floor with mkoctfile")

  add_custom_target(bench_tools DEPENDS bench_classes ${bench_floor})
endif()

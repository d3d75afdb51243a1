# The flag sets of flags.mk (lines NAME := FLAGS), as CMake lists of the same
# names. Every set the build uses must be there: a missing one is an error,
# not an empty list.
set(flags_file ${CMAKE_SOURCE_DIR}/flags.mk)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${flags_file})
file(STRINGS ${flags_file} flag_lines REGEX "^[A-Z_]+ :=")
foreach(line IN LISTS flag_lines)
  string(REGEX MATCH "^([A-Z_]+) := (.*)$" matched "${line}")
  separate_arguments(flags UNIX_COMMAND "${CMAKE_MATCH_2}")
  set(${CMAKE_MATCH_1} ${flags})
endforeach()
foreach(name FP_FLAGS KERNEL_FLAGS VISIBILITY_FLAGS LEAN_FLAGS SANITIZER_FLAGS)
  if(NOT ${name})
    message(FATAL_ERROR "${flags_file} sets no ${name}")
  endif()
endforeach()

# The flavours users install build without debug information (unless
# DEBUG_INFO is set, for a folder of one's own); compile options come after
# the build type's flags, so LEAN_FLAGS wins over its -g.
option(DEBUG_INFO "Keep debug information in the octave and i386 flavours" OFF)
set(lean_flavours octave i386)
if(FLAVOUR IN_LIST lean_flavours AND NOT DEBUG_INFO)
  add_compile_options(${LEAN_FLAGS})
endif()

# The MEX platform a module is built against. `mex_api` gives a module the
# header "mex.h" and what it links with.
add_library(mex_api INTERFACE)

if(OCTAVE_HOST)
  execute_process(COMMAND mkoctfile -p INCFLAGS
                  OUTPUT_VARIABLE octave_incflags OUTPUT_STRIP_TRAILING_WHITESPACE
                  COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(octave_incflags UNIX_COMMAND "${octave_incflags}")
  foreach(flag IN LISTS octave_incflags)
    string(REGEX REPLACE "^-I" "" dir "${flag}")
    target_include_directories(mex_api SYSTEM INTERFACE "${dir}")
  endforeach()
  set(MEX_SUFFIX ".mex")
else()
  # The project's own substitute for MATLAB's array and MEX libraries.
  set(platform_map ${CMAKE_SOURCE_DIR}/platform/v7.0.map)
  foreach(lib mx mex)
    add_library(${lib} SHARED platform/${lib}.cpp)
    target_include_directories(${lib} PUBLIC ${CMAKE_SOURCE_DIR}/platform/include)
    set_target_properties(${lib} PROPERTIES CXX_VISIBILITY_PRESET hidden
                          LINK_DEPENDS ${platform_map})
    target_link_options(${lib} PRIVATE -Wl,--version-script=${platform_map})
  endforeach()
  target_link_libraries(mex PRIVATE mx)
  # MATLAB modules list libmat without calling it.
  add_library(mat SHARED platform/mat.cpp)
  target_include_directories(mex_api INTERFACE ${CMAKE_SOURCE_DIR}/platform/include)
  target_link_options(mex_api INTERFACE -Wl,--no-as-needed)
  target_link_libraries(mex_api INTERFACE mx mex mat -l:libpthread.so.0)
  if(FLAVOUR STREQUAL "i386")
    set(MEX_SUFFIX ".mexglx")
  elseif(FLAVOUR STREQUAL "sanitize" OR FLAVOUR STREQUAL "fuzz")
    set(MEX_SUFFIX ".so")
  else()
    set(MEX_SUFFIX ".mexa64")
  endif()
endif()

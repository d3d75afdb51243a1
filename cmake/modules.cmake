# add_mex_module(NAME SOURCES...): one MEX module exporting exactly
# mexFunction and mexVersion under version node MEX, every other symbol local.
set(module_map ${CMAKE_SOURCE_DIR}/platform/module.map)

function(add_mex_module name)
  add_library(${name} MODULE ${ARGN})
  set_target_properties(${name} PROPERTIES
    PREFIX "" SUFFIX "${MEX_SUFFIX}"
    LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}
    LINK_DEPENDS ${module_map})
  target_compile_options(${name} PRIVATE ${VISIBILITY_FLAGS})
  target_link_libraries(${name} PRIVATE mex_api)
  target_link_options(${name} PRIVATE -Wl,--version-script=${module_map})
  if(OCTAVE_HOST)
    # Octave resolves the MEX interface from the running interpreter.
    target_link_options(${name} PRIVATE -Wl,-Bsymbolic)
  else()
    target_link_options(${name} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# The binding layer: headers, plus the module entry points compiled into each module.
add_library(binding INTERFACE)
target_include_directories(binding INTERFACE ${CMAKE_SOURCE_DIR}/binding)
target_link_libraries(binding INTERFACE mex_api)
set(BINDING_ENTRY ${CMAKE_SOURCE_DIR}/binding/entry.cpp)

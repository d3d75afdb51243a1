# camera_console: silences standard output around a quiet camera; no
# dependencies, built wherever the three modules are.
add_mex_module(camera_console camera_console/camera_console_module.cpp ${BINDING_ENTRY})
target_include_directories(camera_console PRIVATE ${CMAKE_SOURCE_DIR}/camera_console)
target_link_libraries(camera_console PRIVATE binding)

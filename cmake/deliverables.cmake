# The three modules, each with its own copy of the binding layer.
add_library(sampler_library STATIC sampler/sampler_library.cpp)
target_include_directories(sampler_library PUBLIC ${CMAKE_SOURCE_DIR}/sampler)

add_mex_module(dioptre dioptre/dioptre_module.cpp dioptre/command_window_mex.cpp ${BINDING_ENTRY})
target_include_directories(dioptre PRIVATE ${CMAKE_SOURCE_DIR}/dioptre)
target_link_libraries(dioptre PRIVATE binding cata_camera)

add_mex_module(meridian meridian/meridian_module.cpp ${BINDING_ENTRY})
target_include_directories(meridian PRIVATE ${CMAKE_SOURCE_DIR}/meridian)
target_link_libraries(meridian PRIVATE binding omni_lines)

add_mex_module(sampler sampler/sampler_module.cpp ${BINDING_ENTRY})
target_link_libraries(sampler PRIVATE binding sampler_library)

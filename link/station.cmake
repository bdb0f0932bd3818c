# The station's own records and actions: hardware settings and correctors, the controller
# program download, loop parameters and device actions.
target_sources(torvik_link_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/hardware_record.cpp
  ${CMAKE_CURRENT_LIST_DIR}/correctors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hex_blocks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/migration_values.cpp)
if(TORVIK_WINDOWS)
  target_sources(torvik_link PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/hardware_settings.cpp
    ${CMAKE_CURRENT_LIST_DIR}/program_download.cpp
    ${CMAKE_CURRENT_LIST_DIR}/device_actions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/loop_parameters.cpp)
endif()

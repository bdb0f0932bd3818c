# The station's own records and actions: hardware settings and correctors, the controller
# program download, loop parameters and device actions.
target_sources(torvik_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/hardware_record.cpp
  ${CMAKE_CURRENT_LIST_DIR}/correctors.cpp
  ${CMAKE_CURRENT_LIST_DIR}/hex_blocks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/migration_values.cpp)

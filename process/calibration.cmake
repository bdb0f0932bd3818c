# The calibration procedures, their page walk, actions and results are platform-free.
target_sources(torvik_process_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/calibration_procedures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/calibration_wizard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/calibration_actions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/calibration_results.cpp)
# The calibration window and the program's side of its pages.
if(TORVIK_WINDOWS)
  target_sources(torvik_process PRIVATE ${CMAKE_CURRENT_LIST_DIR}/calibration_window.cpp)
endif()

# The calibration procedures, their page walk against a fake window, and their results (platform-free).
torvik_host_test(calibration_test SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/calibration_procedures_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/calibration_results_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/calibration_wizard_test.cpp)

# The wizards' radios clicked with real mouse input: the pointer goes to whatever X window lies
# under it, so each scenario gets an X display of its own (wine-run starts one).
e2e_scenario(e2e_wizard_radio SOURCES ${E2E_DIR}/e2e_wizard_radio_test.cpp DESKTOP 1280x1024)
target_link_libraries(e2e_wizard_radio PRIVATE torvik_e2e_setup_support setup_e2e_support)
calibration_scenario(e2e_wizard_radio_calibration SOURCES ${E2E_DIR}/e2e_wizard_radio_calibration_test.cpp)
set_tests_properties(e2e_wizard_radio e2e_wizard_radio_calibration PROPERTIES ENVIRONMENT "DISPLAY=")

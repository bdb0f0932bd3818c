# The profile window's drags with real mouse input in the running program: zone bars, time
# markers and temperature lines, at the home screen, during a run and without edit rights.
e2e_scenario(e2e_profile_drag SOURCES ${E2E_DIR}/e2e_profile_drag_test.cpp DESKTOP 1280x1024
             NO_DELAYS "starts the program five times; each start would wait the blower delay out")
target_link_libraries(e2e_profile_drag PRIVATE torvik_e2e_run_support)
# Real mouse input goes to whatever X window lies under the pointer: the scenario gets an X
# display of its own (wine-run starts one), out of the way of other tests' windows.
set_tests_properties(e2e_profile_drag PROPERTIES ENVIRONMENT "DISPLAY=")

# The Process Setup window in the test process, with a Run window and the station simulator
# (set up as the stepper tests are: devices.cmake, read before this file).
torvik_devices_win_test(setup_wizard_window_tests setup_wizard_window_test.cpp TIMEOUT 180)

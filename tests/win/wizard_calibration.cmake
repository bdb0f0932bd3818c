# The calibration window in the test process, with the station simulator (set up as the stepper
# tests are: devices.cmake, read before this file).
torvik_devices_win_test(calibration_window_tests calibration_window_test.cpp TIMEOUT 180)

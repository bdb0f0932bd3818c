# Process Run under Wine against the station simulator: the motion service with a Run window in
# the test process, set up as the stepper tests are (devices.cmake, read before this file).
torvik_devices_win_test(run_motion_tests run_motion_test.cpp TIMEOUT 240)
torvik_devices_win_test(run_frame_tests run_frame_test.cpp TIMEOUT 120)
torvik_devices_win_test(run_wizard_close_tests run_wizard_close_test.cpp TIMEOUT 180)

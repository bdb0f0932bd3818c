# The stepper and the camera under Wine against the station simulator, with a Run window in
# the test process for the tick thread. Split so that the real-time waits run side by side.
set(_devices_win ${CMAKE_CURRENT_LIST_DIR})

function(torvik_devices_win_test name source)
  torvik_win_test(${name} ${ARGN}
    SOURCES ${_devices_win}/${source} ${_devices_win}/devices_fixture.cpp ${_devices_win}/link_fixture.cpp
    LIBS torvik_wintest_support
    RESOURCES ${CMAKE_SOURCE_DIR}/resources/torvik.rc
    STATION)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT TORVIK_WINE_DESKTOP=1280x1024)
endfunction()

torvik_devices_win_test(devices_stepper_tests devices_stepper_test.cpp TIMEOUT 180)
torvik_devices_win_test(devices_homing_tests devices_homing_test.cpp SIM_ARGS --head 3.0 TIMEOUT 180)
torvik_devices_win_test(devices_stuck_tests devices_stuck_test.cpp SIM_ARGS --head 3.0 TIMEOUT 180)
torvik_devices_win_test(devices_stuck_open_tests devices_stuck_open_test.cpp SIM_ARGS --head 3.0 TIMEOUT 240)
torvik_devices_win_test(devices_camera_tests devices_camera_test.cpp TIMEOUT 180)
torvik_devices_win_test(devices_run_window_tests devices_run_window_test.cpp TIMEOUT 120)

# The profile run, its setpoint senders and the profile window under Wine against the station
# simulator, which paces the wire as 19200 baud would.
set(_profile_win ${CMAKE_CURRENT_LIST_DIR})

function(torvik_profile_win_test name)
  torvik_win_test(${name} ${ARGN}
    LIBS torvik_wintest_support
    RESOURCES ${CMAKE_SOURCE_DIR}/resources/torvik.rc
    STATION
    SIM_ARGS --pace)
  set_tests_properties(${name} PROPERTIES ENVIRONMENT TORVIK_WINE_DESKTOP=1280x1024)
endfunction()

torvik_profile_win_test(profile_run_tests
  SOURCES ${_profile_win}/profile_run_test.cpp ${_profile_win}/profile_fixture.cpp ${_profile_win}/link_fixture.cpp
  TIMEOUT 600)
# The station's thermocouple voltages, to know what the program reads from them.
target_sources(profile_run_tests PRIVATE ${CMAKE_SOURCE_DIR}/sim/type_k.cpp)

# The window alone, with no station and no box watcher (it would press the file dialogs).
torvik_win_test(profile_window_tests
  SOURCES ${_profile_win}/profile_window_test.cpp ${_profile_win}/files_dialog_driver.cpp
  LIBS torvik_ui_driver
  RESOURCES ${CMAKE_SOURCE_DIR}/resources/torvik.rc
  TIMEOUT 180)

# The controller link under Wine: the error reporter alone, then the commands against the
# station simulator over a real pseudo-terminal.
set(_link_win ${CMAKE_CURRENT_LIST_DIR})
set(_link_res ${CMAKE_SOURCE_DIR}/resources/torvik.rc)

torvik_win_test(link_report_tests
  SOURCES ${_link_win}/link_report_test.cpp ${_link_win}/link_fixture.cpp
  LIBS torvik_wintest_support
  RESOURCES ${_link_res}
  TIMEOUT 120)

# Message boxes close at once inside a virtual desktop (see wine-run).
set_tests_properties(link_report_tests PROPERTIES ENVIRONMENT TORVIK_WINE_DESKTOP=1280x1024)

torvik_win_test(link_command_tests STATION
  SOURCES ${_link_win}/link_command_test.cpp ${_link_win}/link_fixture.cpp
  LIBS torvik_wintest_support
  RESOURCES ${_link_res}
  TIMEOUT 180)
set_tests_properties(link_command_tests PROPERTIES ENVIRONMENT TORVIK_WINE_DESKTOP=1280x1024)

torvik_win_test(link_fault_tests STATION
  SOURCES ${_link_win}/link_fault_test.cpp ${_link_win}/link_fixture.cpp
  LIBS torvik_wintest_support
  RESOURCES ${_link_res}
  TIMEOUT 180)
torvik_win_test(link_timeout_tests STATION
  SOURCES ${_link_win}/link_timeout_test.cpp ${_link_win}/link_fixture.cpp
  LIBS torvik_wintest_support
  RESOURCES ${_link_res}
  TIMEOUT 180)
set_tests_properties(link_fault_tests link_timeout_tests PROPERTIES ENVIRONMENT TORVIK_WINE_DESKTOP=1280x1024)
# The hang-up ends the simulated port for good: an executable of its own.
torvik_win_test(link_hangup_tests STATION
  SOURCES ${_link_win}/link_hangup_test.cpp ${_link_win}/link_fixture.cpp
  LIBS torvik_wintest_support
  RESOURCES ${_link_res}
  TIMEOUT 120)
set_tests_properties(link_hangup_tests PROPERTIES ENVIRONMENT TORVIK_WINE_DESKTOP=1280x1024)

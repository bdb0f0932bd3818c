# Replies that come after their time-out, against the station simulator, with a Run window in
# the test process so that stepper lines complete.
set(_late_win ${CMAKE_CURRENT_LIST_DIR})
torvik_win_test(late_reply_tests
  SOURCES ${_late_win}/late_reply_test.cpp ${_late_win}/devices_fixture.cpp ${_late_win}/link_fixture.cpp
  LIBS torvik_wintest_support
  RESOURCES ${CMAKE_SOURCE_DIR}/resources/torvik.rc
  STATION
  TIMEOUT 180)
set_tests_properties(late_reply_tests PROPERTIES ENVIRONMENT TORVIK_WINE_DESKTOP=1280x1024)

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

# Creation calls made to fail under Wine: the Run window, the link's start and the input wait.
torvik_win_test(creation_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/creation_test.cpp ${CMAKE_CURRENT_LIST_DIR}/link_fixture.cpp
  LIBS torvik_wintest_support
  RESOURCES ${CMAKE_SOURCE_DIR}/resources/torvik.rc
  STATION
  TIMEOUT 120)
set_tests_properties(creation_tests PROPERTIES ENVIRONMENT TORVIK_WINE_DESKTOP=1280x1024)

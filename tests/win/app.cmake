# The main window's own looks, in-process where another process cannot see them.
torvik_win_test(app_menu_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/app_menu_test.cpp
  LIBS torvik_wintest_support
  RESOURCES ${CMAKE_SOURCE_DIR}/resources/torvik.rc
  TIMEOUT 60)

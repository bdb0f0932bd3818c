# The main window's own looks, in-process where another process cannot see them.
torvik_win_test(app_menu_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/app_menu_test.cpp
  LIBS torvik_wintest_support
  RESOURCES ${CMAKE_SOURCE_DIR}/resources/torvik.rc
  TIMEOUT 60)

# A language library built from the program's resources with a DllMain of its own, which
# leaves "<library>.ran" beside itself when it runs; beside the test programs and scenarios.
add_library(TvkResEntry SHARED ${CMAKE_SOURCE_DIR}/resources/torvik.rc ${CMAKE_CURRENT_LIST_DIR}/resource_library_entry.c)
set_target_properties(TvkResEntry PROPERTIES PREFIX "" RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# The language library mapped for its resources alone, and where libraries may come from.
torvik_win_test(app_library_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/app_library_test.cpp
  LIBS torvik_wintest_support
  TIMEOUT 60)
add_dependencies(app_library_test TvkResEntry TvkRes409)

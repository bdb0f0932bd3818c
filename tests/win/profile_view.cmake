# What the profile window shows and edits: its picture, the drags of its children, the display
# modes and the Edit dialogs, in this process without a station.
torvik_win_test(profile_view_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/profile_view_test.cpp ${CMAKE_CURRENT_LIST_DIR}/files_dialog_driver.cpp
  LIBS torvik_ui_driver
  RESOURCES ${CMAKE_SOURCE_DIR}/resources/torvik.rc
  TIMEOUT 180)
# The painted picture is kept in the build folder for a person to look at.
target_compile_definitions(profile_view_tests PRIVATE TORVIK_PICTURE_DIR="${CMAKE_BINARY_DIR}")

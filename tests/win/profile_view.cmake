# What the profile window shows and edits: its picture, the drags of its children, the display
# modes and the Edit dialogs, in this process without a station.
torvik_win_test(profile_view_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/profile_view_test.cpp ${CMAKE_CURRENT_LIST_DIR}/files_dialog_driver.cpp
  RESOURCES ${CMAKE_SOURCE_DIR}/resources/torvik.rc
  TIMEOUT 180)

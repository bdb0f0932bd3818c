# Process and profile files on disk: dialogs, error boxes, replacing writes, the viewer.
set(_files_fixtures TORVIK_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
torvik_win_test(files_dialog_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/files_dialog_test.cpp ${CMAKE_CURRENT_LIST_DIR}/files_dialog_driver.cpp
          ${CMAKE_CURRENT_LIST_DIR}/files_settings_stand_in.cpp
  RESOURCES ${CMAKE_SOURCE_DIR}/resources/torvik.rc
  TIMEOUT 120)
target_compile_definitions(files_dialog_test PRIVATE ${_files_fixtures})

# Process and profile files on disk: dialogs, error boxes, replacing writes, the viewer.
set(_files_fixtures TORVIK_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
add_executable(files_viewer_recorder ${CMAKE_CURRENT_LIST_DIR}/files_viewer_recorder.cpp)
foreach(_t dialog errors viewer)
  torvik_win_test(files_${_t}_test
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/files_${_t}_test.cpp ${CMAKE_CURRENT_LIST_DIR}/files_dialog_driver.cpp
    LIBS torvik_ui_driver
    RESOURCES ${CMAKE_SOURCE_DIR}/resources/torvik.rc
    TIMEOUT 180)
  target_compile_definitions(files_${_t}_test PRIVATE ${_files_fixtures})
endforeach()
add_dependencies(files_viewer_test files_viewer_recorder)
target_compile_definitions(files_viewer_test PRIVATE TORVIK_VIEWER_RECORDER="$<TARGET_FILE:files_viewer_recorder>")

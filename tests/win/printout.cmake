# The process printout through a private CUPS scheduler with a PDF queue (and one without any
# printer), read back as text and PNG pages.
foreach(_t print noprinter)
  add_executable(printout_${_t}_test ${CMAKE_CURRENT_LIST_DIR}/printout_${_t}_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/link_fixture.cpp ${CMAKE_CURRENT_LIST_DIR}/files_dialog_driver.cpp
    ${CMAKE_CURRENT_LIST_DIR}/vision_images.cpp ${CMAKE_CURRENT_LIST_DIR}/vision_dialog.cpp
    ${CMAKE_SOURCE_DIR}/resources/torvik.rc)
  target_link_libraries(printout_${_t}_test PRIVATE torvik torvik_wintest_support torvik_ui_driver gtest_main)
  target_compile_definitions(printout_${_t}_test PRIVATE TORVIK_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
endforeach()
add_test(NAME printout_print_test
  COMMAND ${TORVIK_TOOLS}/printout_with_cups -- ${TORVIK_TOOLS}/wine-run $<TARGET_FILE:printout_print_test>)
add_test(NAME printout_noprinter_test
  COMMAND ${TORVIK_TOOLS}/printout_with_cups --no-queue -- ${TORVIK_TOOLS}/wine-run $<TARGET_FILE:printout_noprinter_test>)
set_tests_properties(printout_print_test printout_noprinter_test PROPERTIES TIMEOUT 300 RUN_SERIAL TRUE
  ENVIRONMENT TORVIK_WINE_DESKTOP=1280x1024)

# End-to-end scenarios of Process Run: the real program walked through stored processes.
add_library(torvik_e2e_run_support STATIC ${CMAKE_SOURCE_DIR}/tests/e2e/e2e_run_support.cpp)
target_link_libraries(torvik_e2e_run_support PUBLIC torvik_e2e_support gtest)
# Every run test starts the program twice (a first run, then the run); e2e_run_profile waits the
# delays where a run does.
set(_run_starts "starts the program twice a test; each start would wait the blower delay out")
e2e_scenario(e2e_run SOURCES ${CMAKE_SOURCE_DIR}/tests/e2e/e2e_run_test.cpp NO_DELAYS ${_run_starts})
target_link_libraries(e2e_run PRIVATE torvik_e2e_run_support)
set_tests_properties(e2e_run PROPERTIES ENVIRONMENT TORVIK_WINE_DESKTOP=1280x1024)
e2e_scenario(e2e_run_safety SOURCES ${CMAKE_SOURCE_DIR}/tests/e2e/e2e_run_safety_test.cpp NO_DELAYS ${_run_starts})
target_link_libraries(e2e_run_safety PRIVATE torvik_e2e_run_support)
set_tests_properties(e2e_run_safety PROPERTIES ENVIRONMENT TORVIK_WINE_DESKTOP=1280x1024)
e2e_scenario(e2e_run_profile SOURCES ${CMAKE_SOURCE_DIR}/tests/e2e/e2e_run_profile_test.cpp)
target_link_libraries(e2e_run_profile PRIVATE torvik_e2e_run_support)
set_tests_properties(e2e_run_profile PROPERTIES ENVIRONMENT TORVIK_WINE_DESKTOP=1280x1024)
e2e_scenario(e2e_run_exit SOURCES ${CMAKE_SOURCE_DIR}/tests/e2e/e2e_run_exit_test.cpp)
target_link_libraries(e2e_run_exit PRIVATE torvik_e2e_run_support)
set_tests_properties(e2e_run_exit PROPERTIES ENVIRONMENT TORVIK_WINE_DESKTOP=1280x1024)
# A station whose record gives the heaters no air: they overheat on purpose.
e2e_scenario(e2e_run_overheat SOURCES ${CMAKE_SOURCE_DIR}/tests/e2e/e2e_run_overheat_test.cpp
             SIM_ARGS --expect-hazard overheat)
target_link_libraries(e2e_run_overheat PRIVATE torvik_e2e_run_support)
set_tests_properties(e2e_run_overheat PROPERTIES ENVIRONMENT TORVIK_WINE_DESKTOP=1280x1024)
e2e_scenario(e2e_run_document SOURCES ${CMAKE_SOURCE_DIR}/tests/e2e/e2e_run_document_test.cpp)
target_link_libraries(e2e_run_document PRIVATE torvik_e2e_run_support)
add_dependencies(e2e_run_document files_viewer_recorder)
target_compile_definitions(e2e_run_document PRIVATE TORVIK_VIEWER_RECORDER="$<TARGET_FILE:files_viewer_recorder>")
# The lifts by method, beside the profile step's other scenarios. Without a bypass delay the air
# valve would open as soon as the lift has ended, so the valve shows whether the lift was waited.
e2e_scenario(e2e_run_lift SOURCES ${CMAKE_SOURCE_DIR}/tests/e2e/e2e_run_lift_test.cpp
             NO_DELAYS "the bypass delay would hide a valve opened before the lift's end")
target_link_libraries(e2e_run_lift PRIVATE torvik_e2e_run_support)
set_tests_properties(e2e_run_lift PROPERTIES ENVIRONMENT TORVIK_WINE_DESKTOP=1280x1024)

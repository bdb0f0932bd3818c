# End-to-end scenarios of Process Run: the real program walked through stored processes.
add_library(torvik_e2e_run_support STATIC ${CMAKE_SOURCE_DIR}/tests/e2e/e2e_run_support.cpp)
target_link_libraries(torvik_e2e_run_support PUBLIC torvik_e2e_support gtest)
e2e_scenario(e2e_run SOURCES ${CMAKE_SOURCE_DIR}/tests/e2e/e2e_run_test.cpp)
target_link_libraries(e2e_run PRIVATE torvik_e2e_run_support)
set_tests_properties(e2e_run PROPERTIES ENVIRONMENT TORVIK_WINE_DESKTOP=1280x1024)
e2e_scenario(e2e_run_safety SOURCES ${CMAKE_SOURCE_DIR}/tests/e2e/e2e_run_safety_test.cpp)
target_link_libraries(e2e_run_safety PRIVATE torvik_e2e_run_support)
set_tests_properties(e2e_run_safety PROPERTIES ENVIRONMENT TORVIK_WINE_DESKTOP=1280x1024)
e2e_scenario(e2e_run_profile SOURCES ${CMAKE_SOURCE_DIR}/tests/e2e/e2e_run_profile_test.cpp)
target_link_libraries(e2e_run_profile PRIVATE torvik_e2e_run_support)
set_tests_properties(e2e_run_profile PROPERTIES ENVIRONMENT TORVIK_WINE_DESKTOP=1280x1024)
# A station whose record gives the heaters no air: they overheat on purpose.
e2e_scenario(e2e_run_overheat SOURCES ${CMAKE_SOURCE_DIR}/tests/e2e/e2e_run_overheat_test.cpp
             SIM_ARGS --expect-hazard overheat)
target_link_libraries(e2e_run_overheat PRIVATE torvik_e2e_run_support)
set_tests_properties(e2e_run_overheat PROPERTIES ENVIRONMENT TORVIK_WINE_DESKTOP=1280x1024)

# One wizard at a time, from outside: the real program asked for a second wizard while one is
# open and while it starts (read after e2e_setup_wizard.cmake, which makes the Setup support).
e2e_scenario(e2e_one_wizard SOURCES ${CMAKE_SOURCE_DIR}/tests/e2e/e2e_one_wizard_test.cpp)
target_link_libraries(e2e_one_wizard PRIVATE torvik_e2e_setup_support)
set_tests_properties(e2e_one_wizard PROPERTIES ENVIRONMENT TORVIK_WINE_DESKTOP=1280x1024)

# End-to-end scenarios of Process Setup: the real program's wizard driven from outside.
e2e_scenario(e2e_setup_wizard SOURCES ${CMAKE_SOURCE_DIR}/tests/e2e/e2e_setup_wizard_test.cpp)
set_tests_properties(e2e_setup_wizard PROPERTIES ENVIRONMENT TORVIK_WINE_DESKTOP=1280x1024)

# The application's platform-free choices.
torvik_host_test(app_unit_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/app_language_test.cpp)

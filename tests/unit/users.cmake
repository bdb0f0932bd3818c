torvik_host_test(users_file_test SOURCES ${CMAKE_SOURCE_DIR}/tests/unit/users_file_test.cpp)
torvik_host_test(users_log_test SOURCES ${CMAKE_SOURCE_DIR}/tests/unit/users_log_test.cpp)

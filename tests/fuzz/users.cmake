torvik_fuzz_target(users_file_fuzz SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/users_file_fuzz.cpp SECONDS 30)

# Process and profile records, their files and defaults (platform-free).
torvik_host_test(profile_defaults_test SOURCES ${CMAKE_CURRENT_LIST_DIR}/profile_defaults_test.cpp)
foreach(_t process_file_test profile_file_test)
  torvik_host_test(${_t} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${_t}.cpp)
  target_compile_definitions(${_t} PRIVATE TORVIK_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
endforeach()

# Platform-free station records: hardware record, correctors, program blocks, migration values.
torvik_host_test(station_records SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/station_hardware_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/station_correctors_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/station_hex_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/station_migration_test.cpp)
target_compile_definitions(station_records PRIVATE TORVIK_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

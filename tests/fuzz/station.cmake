# Readers of the station's outside files: the controller program text and the migration values.
torvik_fuzz_target(fuzz_main251 SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_main251.cpp SECONDS 30)
torvik_fuzz_target(fuzz_migration SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_migration.cpp SECONDS 30)
# The controller program as whole files of sound records, with and without one damage.
torvik_fuzz_target(main251_records_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/main251_records_fuzz.cpp SECONDS 20)

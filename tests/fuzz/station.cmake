# Readers of the station's outside files: the controller program text and the migration values.
torvik_fuzz_target(fuzz_main251 SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_main251.cpp SECONDS 30)
torvik_fuzz_target(fuzz_migration SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz_migration.cpp SECONDS 30)

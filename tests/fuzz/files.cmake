# Readers of process and profile files; seeds are the fixtures of tests/fixtures.
torvik_fuzz_target(process_file_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/process_file_fuzz.cpp SECONDS 45)
torvik_fuzz_target(profile_file_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/profile_file_fuzz.cpp SECONDS 45)
# Process Run's step engine over arbitrary processes and moves: step search, heights kept on
# leaving a step, the way back to a height and its motion request.
torvik_fuzz_target(step_engine_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/step_engine_fuzz.cpp SECONDS 30)

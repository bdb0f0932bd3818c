# The calibration procedures and their results are platform-free.
target_sources(torvik_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/calibration_procedures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/calibration_results.cpp)

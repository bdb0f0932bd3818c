# The profile window's repaint (bench/run-profile-paint-bench).
if(TORVIK_WINDOWS)
  add_executable(profile_paint_bench ${CMAKE_CURRENT_LIST_DIR}/profile_paint_bench.cpp ${CMAKE_SOURCE_DIR}/resources/torvik.rc)
  target_link_libraries(profile_paint_bench PRIVATE torvik)
endif()

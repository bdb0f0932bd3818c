# The process printout: its lines are platform-free, the printing is Win32.
target_sources(torvik_process_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/printout_text.cpp)
if(TORVIK_WINDOWS)
  target_sources(torvik_process PRIVATE ${CMAKE_CURRENT_LIST_DIR}/printout.cpp)
endif()

# The Run window and the motion service's threads.
if(TORVIK_WINDOWS)
  target_sources(torvik_process PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/run_window.cpp
    ${CMAKE_CURRENT_LIST_DIR}/motion_service.cpp)
endif()

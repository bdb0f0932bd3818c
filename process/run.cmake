# Process Run: the wizards' frame, the Run window, its step engine and step functions, and the
# motion service's threads. The step engine's decisions are platform-free.
target_sources(torvik_process_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/step_engine_core.cpp)
if(TORVIK_WINDOWS)
  target_sources(torvik_process PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/wizard_frame.cpp
    ${CMAKE_CURRENT_LIST_DIR}/run_window.cpp
    ${CMAKE_CURRENT_LIST_DIR}/step_engine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/step_functions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/profile_link.cpp
    ${CMAKE_CURRENT_LIST_DIR}/motion_service.cpp)
endif()

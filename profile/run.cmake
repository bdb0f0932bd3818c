# The profile run: the engine's core and curve adjustment are platform-free; the station's
# side of it, the setpoint senders and the profile windows are Win32.
target_sources(torvik_profile_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/run_core.cpp
  ${CMAKE_CURRENT_LIST_DIR}/curve_adjust.cpp)
if(TORVIK_WINDOWS)
  target_sources(torvik_profile PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/setpoint_senders.cpp
    ${CMAKE_CURRENT_LIST_DIR}/run_engine.cpp
    ${CMAKE_CURRENT_LIST_DIR}/run_clock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/profile_window.cpp
    ${CMAKE_CURRENT_LIST_DIR}/profile_window_parts.cpp
    ${CMAKE_CURRENT_LIST_DIR}/calibration_banner.cpp)
endif()

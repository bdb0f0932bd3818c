# What the profile window shows and edits: layout and scale arithmetic (platform-free), and the
# drawing, child controls, display modes and dialogs (Win32).
target_sources(torvik_profile_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/profile_layout.cpp)
if(TORVIK_WINDOWS)
  target_sources(torvik_profile PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/profile_view.cpp
    ${CMAKE_CURRENT_LIST_DIR}/profile_paint.cpp
    ${CMAKE_CURRENT_LIST_DIR}/zone_bars.cpp
    ${CMAKE_CURRENT_LIST_DIR}/profile_dialogs.cpp)
endif()

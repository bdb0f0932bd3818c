# What the profile window shows and edits: layout and scale arithmetic (platform-free), and the
# drawing, child controls, display modes and dialogs (Win32).
target_sources(torvik_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/profile_layout.cpp)

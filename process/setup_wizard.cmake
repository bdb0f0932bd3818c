# The Process Setup wizard: templates, defaults and page storing are platform-free.
target_sources(torvik_process_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/setup_templates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/setup_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/setup_actions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/setup_navigation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/setup_layout.cpp)
# The Setup window and the program's side of the page logic.
if(TORVIK_WINDOWS)
  target_sources(torvik_process PRIVATE ${CMAKE_CURRENT_LIST_DIR}/setup_window.cpp)
endif()

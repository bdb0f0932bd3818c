# The Process Setup wizard: templates, defaults and page storing are platform-free.
target_sources(torvik_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/setup_templates.cpp
  ${CMAKE_CURRENT_LIST_DIR}/setup_store.cpp
  ${CMAKE_CURRENT_LIST_DIR}/setup_actions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/setup_navigation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/setup_layout.cpp)

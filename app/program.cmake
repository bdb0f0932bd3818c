# The main window, the start-up sequence and the program itself: Torvik.exe and its English
# language library TvkRes409.dll, both carrying the resources of resources/.
if(TORVIK_WINDOWS)
  target_sources(torvik_app PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/main_window.cpp
    ${CMAKE_CURRENT_LIST_DIR}/child_windows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/startup.cpp)

  set(TORVIK_RC ${CMAKE_SOURCE_DIR}/resources/torvik.rc)

  add_executable(Torvik WIN32 ${CMAKE_CURRENT_LIST_DIR}/main.cpp ${TORVIK_RC})
  target_link_libraries(Torvik PRIVATE torvik)

  # Resource-only library: no code, no entry point.
  add_library(TvkRes409 SHARED ${TORVIK_RC} ${CMAKE_SOURCE_DIR}/resources/empty.c)
  set_target_properties(TvkRes409 PROPERTIES PREFIX "" LINKER_LANGUAGE C)
  target_link_options(TvkRes409 PRIVATE -nostdlib -Wl,--entry,0 -s)
  add_dependencies(Torvik TvkRes409)
endif()

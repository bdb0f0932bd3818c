# The main window, the start-up sequence and the program itself: Torvik.exe and its English
# language library TvkRes409.dll, both carrying the resources of resources/.
if(TORVIK_WINDOWS)
  target_sources(torvik PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/main_window.cpp
    ${CMAKE_CURRENT_LIST_DIR}/child_windows.cpp
    ${CMAKE_CURRENT_LIST_DIR}/startup.cpp)

  # The icon is drawn at build time, so no picture file is kept in the repository.
  set(TORVIK_ICON ${CMAKE_BINARY_DIR}/resources/torvik.ico)
  add_custom_command(OUTPUT ${TORVIK_ICON}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/resources
    COMMAND convert -size 32x32 "xc:#1d3f66" -fill "#f2a900" -draw "rectangle 6,20 26,25"
            -fill "#d9d9d9" -draw "rectangle 12,6 20,19" -colors 16 ${TORVIK_ICON}
    VERBATIM)
  add_custom_target(torvik_icon DEPENDS ${TORVIK_ICON})
  set(TORVIK_RC ${CMAKE_SOURCE_DIR}/resources/torvik.rc)

  add_executable(Torvik WIN32 ${CMAKE_CURRENT_LIST_DIR}/main.cpp ${TORVIK_RC})
  target_link_libraries(Torvik PRIVATE torvik)
  add_dependencies(Torvik torvik_icon)
  target_include_directories(Torvik PRIVATE ${CMAKE_BINARY_DIR}/resources ${CMAKE_SOURCE_DIR}/resources ${CMAKE_SOURCE_DIR})

  # Resource-only library: no code, no entry point.
  add_library(TvkRes409 SHARED ${TORVIK_RC} ${CMAKE_SOURCE_DIR}/resources/empty.c)
  set_target_properties(TvkRes409 PROPERTIES PREFIX "" LINKER_LANGUAGE C)
  target_link_options(TvkRes409 PRIVATE -nostdlib -Wl,--entry,0 -s)
  add_dependencies(TvkRes409 torvik_icon)
  target_include_directories(TvkRes409 PRIVATE ${CMAKE_BINARY_DIR}/resources ${CMAKE_SOURCE_DIR}/resources ${CMAKE_SOURCE_DIR})
  add_dependencies(Torvik TvkRes409)
endif()

# The controller link: error reporting, serial port, exchanges, input/output and temperature
# commands. The platform-free parts are also built natively for the unit tests and fuzzers.
target_sources(torvik_link_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/reply_scan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/io_codec.cpp)
if(TORVIK_WINDOWS)
  target_sources(torvik_link PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/clock.cpp
    ${CMAKE_CURRENT_LIST_DIR}/link_state.cpp
    ${CMAKE_CURRENT_LIST_DIR}/serial_port.cpp
    ${CMAKE_CURRENT_LIST_DIR}/exchange.cpp
    ${CMAKE_CURRENT_LIST_DIR}/io_commands.cpp
    ${CMAKE_CURRENT_LIST_DIR}/temperatures.cpp)
endif()

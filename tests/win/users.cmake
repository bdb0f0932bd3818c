torvik_win_test(users_win_test
  SOURCES ${CMAKE_SOURCE_DIR}/tests/win/users_list_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/win/users_dialog_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/win/users_log_test.cpp
          ${CMAKE_SOURCE_DIR}/tests/tools/service_provision.cpp
  RESOURCES ${CMAKE_SOURCE_DIR}/resources/users.rc
  TIMEOUT 300)
# Tvk.dat and Tvk.log are written beside the program: a folder of its own keeps other tests'
# files apart.
set_target_properties(users_win_test PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/users)

# Installation tool for the service login's hashed passwords.
add_executable(tvk-service-login ${CMAKE_SOURCE_DIR}/tests/tools/tvk-service-login.cpp
               ${CMAKE_SOURCE_DIR}/tests/tools/service_provision.cpp)
target_link_libraries(tvk-service-login PRIVATE torvik)
add_dependencies(users_win_test tvk-service-login)
# The dialog tests show many boxes, which close at once only inside a virtual desktop.
set_tests_properties(users_win_test PROPERTIES ENVIRONMENT TORVIK_WINE_DESKTOP=1280x1024)

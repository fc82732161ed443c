# The list windows of the main window refreshed while their rows cannot be
# read.
tavo_add_test(shell_forms_unread
  SOURCES ListRefreshUnreadTest.cpp ${CMAKE_CURRENT_SOURCE_DIR}/../ShellTestSupport.cpp
  LINK tavo_shell_forms tavo_testsupport_forms tavo_testsupport_db
  LABELS postgres
  QT)
target_include_directories(test_shell_forms_unread PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/..)

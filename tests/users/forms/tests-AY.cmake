# The user and group windows opened through the main window while what they
# show cannot be read (another program's lock, an ended session, a table
# renamed away).
if(TARGET tavo_users_forms AND TARGET tavo_testsupport_forms AND TARGET tavo_testsupport_db
   AND TARGET tavo_shell_forms)
  tavo_add_test(users_forms_unreadable
    SOURCES UnreadableUserWindowsTest.cpp ${PROJECT_SOURCE_DIR}/tests/shell/ShellTestSupport.cpp
    LINK tavo_users_forms tavo_shell_forms tavo_testsupport_forms tavo_testsupport_db
    LABELS postgres
    QT)
  target_include_directories(test_users_forms_unreadable PRIVATE
    ${PROJECT_SOURCE_DIR}/tests/shell ${PROJECT_SOURCE_DIR}/src/shell/forms)
endif()

# The database windows of System Administration opened through the main
# window while the database does not answer their reads, on SQLite and
# PostgreSQL.
if(TARGET tavo_shell_forms AND TARGET tavo_testsupport_forms AND TARGET tavo_testsupport_db)
  tavo_add_test(tools_unread
    SOURCES UnreadToolsWindowsTest.cpp ${PROJECT_SOURCE_DIR}/tests/shell/ShellTestSupport.cpp
    LINK tavo_tools_forms tavo_shell_forms tavo_testsupport_forms tavo_testsupport_db
    LABELS postgres
    QT)
  target_include_directories(test_tools_unread PRIVATE ${PROJECT_SOURCE_DIR}/tests/usage
    ${PROJECT_SOURCE_DIR}/tests/shell ${PROJECT_SOURCE_DIR}/src/shell/forms)
endif()

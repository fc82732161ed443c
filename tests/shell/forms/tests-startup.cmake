# The start-up of the main window under its splash, and the data-source
# selector, while another program holds the database.
tavo_add_test(shell_forms_startup
  SOURCES StartupUnderLockTest.cpp ChoiceDuringOpenTest.cpp ${PROJECT_SOURCE_DIR}/tests/platform/OdbcIni.cpp
    ${PROJECT_SOURCE_DIR}/tests/platform/ConfigTestSupport.cpp
  LINK tavo_shell_forms tavo_testsupport_forms tavo_testsupport_db
  QT)
target_include_directories(test_shell_forms_startup PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/..
  ${PROJECT_SOURCE_DIR}/src/shell/forms)

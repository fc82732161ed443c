if(TARGET tavo_users_forms)
  tavo_add_test(users_forms_rules
    SOURCES UserRulesTest.cpp GroupTreeRulesTest.cpp
    LINK tavo_users_forms)
  # The group tree opens the report and client windows that the main
  # window's openers lend it.
  if(TARGET tavo_testsupport_forms AND TARGET tavo_testsupport_db AND TARGET tavo_shell_forms)
    tavo_add_test(users_forms_windows
      SOURCES UserWindowsTest.cpp GroupTreeTest.cpp
      LINK tavo_users_forms tavo_shell_forms tavo_testsupport_forms tavo_testsupport_db
      LABELS postgres
      QT)
  endif()
  # "Users" and "Groups" of the main window.
  if(TARGET tavo_testsupport_forms AND TARGET tavo_testsupport_db AND TARGET tavo_shell_forms)
    tavo_add_test(users_forms_entries
      SOURCES UserEntriesTest.cpp TwoAdministratorsEditorsTest.cpp
        ${PROJECT_SOURCE_DIR}/tests/shell/ShellTestSupport.cpp
      LINK tavo_users_forms tavo_shell_forms tavo_testsupport_forms tavo_testsupport_db
      QT)
    target_include_directories(test_users_forms_entries PRIVATE
      ${PROJECT_SOURCE_DIR}/tests/shell ${PROJECT_SOURCE_DIR}/src/shell/forms)
  endif()
endif()

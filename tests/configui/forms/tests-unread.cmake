# The option lists of a user and a group, opened from "Groups" through the
# main window, while the option to edit cannot be read.
if(TARGET tavo_configui_forms AND TARGET tavo_users_forms AND TARGET tavo_testsupport_forms
   AND TARGET tavo_shell_forms AND TARGET tavo_testsupport_db)
  tavo_add_test(configui_forms_unread
    SOURCES OptionEditorsUnreadTest.cpp ${PROJECT_SOURCE_DIR}/tests/shell/ShellTestSupport.cpp
    LINK tavo_configui_forms tavo_users_forms tavo_shell_forms tavo_testsupport_forms
      tavo_testsupport_db
    LABELS postgres
    QT)
  target_include_directories(test_configui_forms_unread PRIVATE
    ${PROJECT_SOURCE_DIR}/tests/shell ${PROJECT_SOURCE_DIR}/src/shell/forms)
endif()

# The plain classes of the catalogue windows, without widgets, and the
# windows on real widgets of the offscreen platform over real databases.
if(TARGET tavo_reports_forms)
  tavo_add_test(reports_catalogue_rules
    SOURCES CSequenceListTest.cpp MReportEditorTest.cpp MReportGroupTreeTest.cpp
    LINK tavo_reports_forms)
  if(TARGET tavo_testsupport_forms AND TARGET tavo_testsupport_db)
    tavo_add_test(reports_catalogue_windows
      SOURCES FSelectReportTest.cpp FDisplaySequenceTest.cpp FReportLstMaintTest.cpp
      LINK tavo_reports_forms tavo_testsupport_forms tavo_testsupport_db
      LABELS postgres
      QT)
  endif()
  # The report group tree, also opened from the main window.
  if(TARGET tavo_testsupport_forms AND TARGET tavo_testsupport_db AND TARGET tavo_shell_forms)
    tavo_add_test(reports_group_tree
      SOURCES FReportGroupMaintTest.cpp ${PROJECT_SOURCE_DIR}/tests/shell/ShellTestSupport.cpp
      LINK tavo_reports_forms tavo_shell_forms tavo_testsupport_forms tavo_testsupport_db
      LABELS postgres
      QT)
    target_include_directories(test_reports_group_tree PRIVATE
      ${PROJECT_SOURCE_DIR}/tests/shell ${PROJECT_SOURCE_DIR}/src/shell/forms)
  endif()
endif()
# The report windows opened from the main window while what they show cannot
# be read, and the default groups saved beside another administrator's
# change, on SQLite and PostgreSQL.
if(TARGET tavo_reports_forms AND TARGET tavo_testsupport_forms AND TARGET tavo_testsupport_db
   AND TARGET tavo_shell_forms)
  tavo_add_test(reports_unreadable
    SOURCES ReportWindowsUnreadableTest.cpp DefaultGroupSaveTest.cpp
      ${PROJECT_SOURCE_DIR}/tests/shell/ShellTestSupport.cpp
      ${PROJECT_SOURCE_DIR}/tests/platform/ConfigTestSupport.cpp
    LINK tavo_reports_forms tavo_shell_forms tavo_testsupport_forms tavo_testsupport_db
    LABELS postgres
    QT)
  target_include_directories(test_reports_unreadable PRIVATE
    ${PROJECT_SOURCE_DIR}/tests/shell ${PROJECT_SOURCE_DIR}/tests/platform
    ${PROJECT_SOURCE_DIR}/src/shell/forms)
endif()

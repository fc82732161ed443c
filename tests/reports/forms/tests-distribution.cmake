# The headline windows on real widgets of the offscreen platform over SQLite.
if(TARGET tavo_reports_forms AND TARGET tavo_testsupport_forms AND TARGET tavo_testsupport_db)
  tavo_add_test(reports_distribution_windows
    SOURCES FHeadlineWindowsTest.cpp FReportPeriodTest.cpp FReportDistParmsTest.cpp FReportDistRequestTest.cpp FReportCycleWindowsTest.cpp
    LINK tavo_reports_forms tavo_testsupport_forms tavo_testsupport_db
    QT)
endif()
# The rules of the distribution windows, without widgets.
if(TARGET tavo_reports_forms)
  tavo_add_test(reports_distribution_rules
    SOURCES CCycleEditorRulesTest.cpp
    LINK tavo_reports_forms)
endif()
# The distribution windows opened from the main window, on SQLite and PostgreSQL,
# also while the database cannot be written.
if(TARGET tavo_reports_forms AND TARGET tavo_testsupport_forms AND TARGET tavo_testsupport_db
   AND TARGET tavo_shell_forms)
  tavo_add_test(reports_distribution_entries
    SOURCES DistributionFromTheMainWindowTest.cpp TwoReportEditorsTest.cpp
            RefusedCycleRemovalTest.cpp
            ${PROJECT_SOURCE_DIR}/tests/shell/ShellTestSupport.cpp
    LINK tavo_reports_forms tavo_shell_forms tavo_testsupport_forms tavo_testsupport_db
    QT)
  target_include_directories(test_reports_distribution_entries PRIVATE
    ${PROJECT_SOURCE_DIR}/tests/shell ${PROJECT_SOURCE_DIR}/src/shell/forms)
endif()

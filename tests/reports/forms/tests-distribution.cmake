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

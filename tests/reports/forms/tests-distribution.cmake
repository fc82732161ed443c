# The headline windows on real widgets of the offscreen platform over SQLite.
if(TARGET tavo_reports_forms AND TARGET tavo_testsupport_forms AND TARGET tavo_testsupport_db)
  tavo_add_test(reports_distribution_windows
    SOURCES FHeadlineWindowsTest.cpp FReportPeriodTest.cpp FReportDistParmsTest.cpp FReportDistRequestTest.cpp
    LINK tavo_reports_forms tavo_testsupport_forms tavo_testsupport_db
    QT)
endif()

# The report catalogue and group tree store on real SQLite and PostgreSQL.
tavo_add_test(reports_catalogue
  SOURCES CTableReportTest.cpp
  LINK tavo_reports tavo_testsupport_db
  LABELS postgres)
# Rows that name a report while another connection or program removes it.
if(TARGET tavo_users)
  tavo_add_test(reports_references
    SOURCES ReportReferencesTest.cpp
    LINK tavo_reports tavo_users tavo_testsupport_db
    LABELS postgres)
endif()

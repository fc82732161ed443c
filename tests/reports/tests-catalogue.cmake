# The report catalogue and group tree store on real SQLite and PostgreSQL.
tavo_add_test(reports_catalogue
  SOURCES CTableReportTest.cpp
  LINK tavo_reports tavo_testsupport_db
  LABELS postgres)

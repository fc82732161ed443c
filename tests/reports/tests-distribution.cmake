# The report deployment with scripted and program components.
tavo_add_test(reports_deployment
  SOURCES CReportingServicesTest.cpp CReportFormatterTest.cpp
  LINK tavo_reports tavo_testsupport)
# The distribution store on real SQLite and PostgreSQL.
tavo_add_test(reports_distribution
  SOURCES CTableReportDistributionTest.cpp
  LINK tavo_reports tavo_testsupport_db
  LABELS postgres)
# The headline store on real SQLite and PostgreSQL.
tavo_add_test(reports_headline
  SOURCES CTableHeadlineTest.cpp
  LINK tavo_reports tavo_testsupport_db
  LABELS postgres)

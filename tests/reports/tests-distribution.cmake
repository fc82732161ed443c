# The report deployment with scripted and program components.
tavo_add_test(reports_deployment
  SOURCES CReportingServicesTest.cpp CReportFormatterTest.cpp
  LINK tavo_reports tavo_testsupport)

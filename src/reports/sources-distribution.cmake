# The report deployment (the reporting component, built in or a registered
# program) and the distribution and headline stores.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TAVO_REPORTS_PUGIXML REQUIRED IMPORTED_TARGET pugixml)
list(APPEND sources
  CReportFormatterLocal.cpp
  CReportFormatterProgram.cpp
  CReportingServices.cpp
  CTableHeadline.cpp
  CTableReportDistribution.cpp
  MReportFormatter.cpp)
list(APPEND links tavo_win PkgConfig::TAVO_REPORTS_PUGIXML)

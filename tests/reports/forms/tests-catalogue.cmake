# The plain classes of the catalogue windows, without widgets.
if(TARGET tavo_reports_forms)
  tavo_add_test(reports_catalogue_rules
    SOURCES CListRemoveWalkTest.cpp CSequenceListTest.cpp MReportGroupTreeTest.cpp
    LINK tavo_reports_forms)
endif()

# The headline windows.
list(APPEND sources
  FHeadlineLstMaint.cpp
  FHeadlineLstMaint.ui
  FHeadlineMaint.cpp
  FHeadlineMaint.ui)
# The report period windows.
list(APPEND sources
  FReportPeriodLstMaint.cpp
  FReportPeriodLstMaint.ui
  FReportPeriodMaint.cpp
  FReportPeriodMaint.ui)
# The distribution request parameter window and its grid rules.
list(APPEND sources
  CParmGridRules.cpp
  FReportDistParms.cpp
  FReportDistParms.ui)
# The distribution request window and the choices of its boxes.
list(APPEND sources
  CDistRequestChoices.cpp
  FReportDistRequest.cpp
  FReportDistRequest.ui)
# Its recipient lists read the users and groups.
list(APPEND links tavo_users)
# The distribution cycle windows and the cycle editor's rules.
list(APPEND sources
  CCycleEditorRules.cpp
  FReportCycleLstMaint.cpp
  FReportCycleLstMaint.ui
  FReportCycleMaint.cpp
  FReportCycleMaint.ui)

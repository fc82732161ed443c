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

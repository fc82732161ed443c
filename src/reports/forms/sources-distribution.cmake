# The headline windows.
list(APPEND sources
  FHeadlineLstMaint.cpp
  FHeadlineLstMaint.ui
  FHeadlineMaint.cpp
  FHeadlineMaint.ui)

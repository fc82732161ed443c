# The report catalogue and the report group tree store.
list(APPEND sources
  CTableReport.cpp)

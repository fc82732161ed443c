# The table editors and the engine versions window.
list(APPEND sources
  CFProcessVersions.cpp
  CFTableMaint.cpp
  FAcctTableMaint.cpp
  FAcctTableMaint.ui
  FProcessVersions.cpp
  FProcessVersions.ui
  FProrationTableMaint.cpp
  FProrationTableMaint.ui
  MTableGrid.cpp)

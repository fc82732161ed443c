# The display order rows and the rules of the report group tree (node data,
# menus, labels, drops, scroll zones, report types).
list(APPEND sources
  CSequenceList.cpp
  MReportGroupTree.cpp)
# The report picker.
list(APPEND sources
  CFSelectReport.cpp
  FSelectReport.cpp
  FSelectReport.ui)
# The two display order windows, twins on one base.
list(APPEND sources
  FDisplaySequence.cpp
  FDisplaySequence.ui)
# The report group tree window.
list(APPEND sources
  FReportGroupMaint.cpp
  FReportGroupMaint.ui)
# The report list and the report editor, with the editor's rules.
list(APPEND sources
  FReportLstMaint.cpp
  FReportLstMaint.ui
  FReportMaint.cpp
  FReportMaint.ui
  MListRemoval.cpp
  MReportEditor.cpp)

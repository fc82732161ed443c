# The process definition list and the definition editor.
list(APPEND sources
  CFProcessDefLstMaint.cpp
  FProcessDefLstMaint.cpp)
list(APPEND links tavo_tools_forms)

# The process definition list and the definition editor.
list(APPEND sources
  CFProcessDefLstMaint.cpp
  CFProcessDefMaint.cpp
  FProcessDefLstMaint.cpp
  FProcessDefMaint.cpp)
list(APPEND links tavo_tools_forms tavo_datasources_forms tavo_clients)

# The machine combo, the data-source editor, the maintenance window, the
# connection information window and the web server restart window.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/CMachineCombo.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FSelectDSN.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FSelectDSN.ui
  ${CMAKE_CURRENT_SOURCE_DIR}/CFSelectDSN.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FWebDSNLstMaint.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FWebDSNLstMaint.ui
  ${CMAKE_CURRENT_SOURCE_DIR}/CFWebDSNLstMaint.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FShowDBConnectionInfo.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FShowDBConnectionInfo.ui
  ${CMAKE_CURRENT_SOURCE_DIR}/CFShowDBConnectionInfo.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FRestartIIS.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FRestartIIS.ui)
list(APPEND links tavo_reports_forms)

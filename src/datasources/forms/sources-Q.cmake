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
# The ODBC data-source dialog, the selection and defaults windows for outside
# programs and their shared list.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/MDataSourceList.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FOdbcDataSources.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FOdbcDataSources.ui
  ${CMAKE_CURRENT_SOURCE_DIR}/FSelectWebDSN.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FSelectWebDSN.ui
  ${CMAKE_CURRENT_SOURCE_DIR}/CFSelectWebDSN.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FSelectWebDSNDefaults.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FSelectWebDSNDefaults.ui
  ${CMAKE_CURRENT_SOURCE_DIR}/CFSelectWebDSNDefaults.cpp)

list(APPEND test_sources
  ${PROJECT_SOURCE_DIR}/tests/platform/OdbcIni.cpp
  ${PROJECT_SOURCE_DIR}/tests/platform/ConfigTestSupport.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FSelectDSNTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FWebDSNLstMaintTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FShowDBConnectionInfoTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FRestartIISTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/DataSourceWindowsTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/DataSourceSwitchTest.cpp)
list(APPEND test_sources
  ${CMAKE_CURRENT_SOURCE_DIR}/FSelectWebDSNTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FSelectDSNOdbcTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FOdbcDataSourcesTest.cpp)
list(APPEND test_sources ${CMAKE_CURRENT_SOURCE_DIR}/CMachineComboTest.cpp)
list(APPEND test_sources ${CMAKE_CURRENT_SOURCE_DIR}/DataSourceMaintenanceReconnectTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/OwnDatabase.cpp ${CMAKE_CURRENT_SOURCE_DIR}/DataSourceKeptTest.cpp)
list(APPEND test_sources ${CMAKE_CURRENT_SOURCE_DIR}/TwoDataSourceEditorsTest.cpp)

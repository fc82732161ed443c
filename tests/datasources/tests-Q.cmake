list(APPEND sources
  ${PROJECT_SOURCE_DIR}/tests/platform/OdbcIni.cpp
  ${PROJECT_SOURCE_DIR}/tests/platform/ConfigTestSupport.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CWebUtilsTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CDataSourceRowsTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CSelectDSNStateTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CConnectionInfoLayoutTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CWebServerRestartTest.cpp)
list(APPEND links tavo_testsupport_db)
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/COdbcAdministratorTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CWebLanguageConvertTest.cpp)
list(APPEND labels postgres)

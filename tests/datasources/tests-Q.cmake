list(APPEND sources
  ${PROJECT_SOURCE_DIR}/tests/platform/OdbcIni.cpp
  ${PROJECT_SOURCE_DIR}/tests/platform/ConfigTestSupport.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CWebUtilsTest.cpp)
list(APPEND links tavo_testsupport_db)

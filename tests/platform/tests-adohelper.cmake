# MAdoHelper: connection strings from temporary odbc.ini files, field values,
# the error test and text (also over a connection the database ended), and
# the dialect factories.
list(APPEND test_sources
  ${CMAKE_CURRENT_SOURCE_DIR}/OdbcIni.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/MAdoHelperTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/LostConnectionReasonTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ConnectionLoginTest.cpp)
list(APPEND test_labels postgres)
# Every awkward login is tried on the test server.
list(APPEND test_postgres "^Values/AwkwardLoginTest\\.")
list(APPEND test_links tavo_testsupport_db)

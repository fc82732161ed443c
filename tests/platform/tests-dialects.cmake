# The SQL dialects: their texts per product, and the catalog lookups (real on
# SQLite and PostgreSQL, through the recording provider for the others).
list(APPEND test_sources
  ${CMAKE_CURRENT_SOURCE_DIR}/IDBInfoTest.cpp)
list(APPEND test_sources
  ${CMAKE_CURRENT_SOURCE_DIR}/CDBInfoMSSQLServerTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CDBInfoOracleTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CDBInfoDB2Test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CDBInfoSQLiteTest.cpp)
# The PostgreSQL catalog runs against the test server when scripts/test-env
# has started one (it skips itself otherwise).
list(APPEND test_sources ${CMAKE_CURRENT_SOURCE_DIR}/CDBInfoPostgreSQLTest.cpp)
list(APPEND test_labels postgres)

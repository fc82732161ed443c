# The SQL dialects: their texts per product, and the catalog lookups (real on
# SQLite and PostgreSQL, through the recording provider for the others).
list(APPEND test_sources
  ${CMAKE_CURRENT_SOURCE_DIR}/IDBInfoTest.cpp)
list(APPEND test_sources
  ${CMAKE_CURRENT_SOURCE_DIR}/CDBInfoMSSQLServerTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CDBInfoOracleTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CDBInfoDB2Test.cpp)
# The catalog lookups on real SQLite, and on PostgreSQL when scripts/test-env
# has started the test server (those rows skip themselves otherwise).
list(APPEND test_sources ${CMAKE_CURRENT_SOURCE_DIR}/IDBInfoCatalogTest.cpp)
list(APPEND test_links tavo_testsupport_db)
list(APPEND test_labels postgres)
# The row limit and the insert-if-absent form of each dialect.
list(APPEND test_sources ${CMAKE_CURRENT_SOURCE_DIR}/IDBInfoRowFormsTest.cpp)

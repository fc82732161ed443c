# Bulk loaders: their contracts on real SQLite and PostgreSQL, the SQL and call
# sequence of the product loaders through the recording provider, and the
# SQL Server file mode's format-file round trip; the unload's check of the
# values SQLite stores (its flag and exact tests held together by one table).
list(APPEND test_sources
  ${CMAKE_CURRENT_SOURCE_DIR}/CDBBulkLoadADOTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CDBArrayLiteralTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CDBArrayBatchBuilderTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CDBBulkLoadProductTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CBCPFileTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CDBBulkLoadFileTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/MStoredValuesTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CDBBulkUnloadStoredValuesTest.cpp)
list(APPEND test_links tavo_testsupport_db)
list(APPEND test_labels postgres)

# Bulk loaders: the interface, the loader on the caller's connection, the
# SQL Server, Oracle and DB2 loaders on connections of their own, and the
# SQL Server file mode with its format and data files.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/MBulkCopy.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CDBBulkLoadRows.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CDBArrayLiteral.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CDBArrayBatchBuilder.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CDBBulkLoadADO.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CDBBulkLoadOwnConnection.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CDBBulkLoadMSSQLServer.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CDBBulkLoadOracle.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CDBBulkLoadDB2.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CBCPFormatFile.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CBCPDataFile.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CDBBulkUnloadMSSQLServer.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/MStoredValues.cpp)

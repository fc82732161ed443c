# Bulk loaders: the interface, the loader on the caller's connection, the
# SQL Server, Oracle and DB2 loaders on connections of their own, and the
# SQL Server file mode with its format and data files.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/CDBBulkLoadRows.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CDBBulkLoadADO.cpp)

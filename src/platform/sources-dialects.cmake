# The SQL dialects: one class per database product behind IDBInfo.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/CDBInfoConnected.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CDBInfoGeneric.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CDBInfoMSSQLServer.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CDBInfoOracle.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CDBInfoDB2.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CDBInfoSQLite.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CDBInfoPostgreSQL.cpp)

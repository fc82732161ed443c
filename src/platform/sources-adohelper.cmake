# Connection strings, connections, field values, error text and quoting, and
# the one wait for other programs' locks of a piece of work.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/MAdoHelper.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CLockWaitInAll.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/MDuplicateKey.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/MAdminErrorLog.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CAdoErrors.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CChangedColumns.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/MColumnWidths.cpp)

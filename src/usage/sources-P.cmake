# The clipboard text of the load list and the transactions.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/MLoadListCopy.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/MLoadListQuery.cpp)
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/MSqlCondition.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTableTransaction.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTableTransactionExport.cpp)

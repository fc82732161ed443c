list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/CPrefixedTableNames.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CRateDataAccess.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTableRate.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTableRateGroups.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTableRateLists.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTableRateTables.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTableRateShifts.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTableRateIdentifiers.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTableProcess.cpp)

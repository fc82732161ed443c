# The load registry, the usage rows of loads and the file type names.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/MLoadTrackingHelper.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTableLoadTracking.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CLoadRunLocks.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CLoadLockWaits.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/MUsageRows.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/MUsageArchive.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTableDetail.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTableResourceUtil.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTableSummary.cpp)

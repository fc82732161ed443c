# The table viewer's statements and row pager; the rules and texts of the
# database tool windows.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/CDBObjectRows.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CProgressTree.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CRowPager.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTableManagerRows.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTableViewerSource.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CUpgradeListText.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/MAdminWarning.cpp)

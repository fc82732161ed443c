# The table viewer's statements and row pager.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/CTableViewerSource.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CRowPager.cpp)

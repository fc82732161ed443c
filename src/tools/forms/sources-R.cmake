# The table viewer.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/CFDBTableViewer.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CRowPagerModel.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FDBTableViewer.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FDBTableViewer.ui
  ${CMAKE_CURRENT_SOURCE_DIR}/MTableViewer.cpp)

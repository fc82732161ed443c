# The table viewer, the database upgrade and initialisation windows, the table
# manager and the objects manager.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/CFDBTableViewer.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CProgressLines.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CRowPagerModel.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FDBInitialize.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FDBInitialize.ui
  ${CMAKE_CURRENT_SOURCE_DIR}/FDBObjectsMaint.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FDBObjectsMaint.ui
  ${CMAKE_CURRENT_SOURCE_DIR}/FDBTableManager.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FDBTableManager.ui
  ${CMAKE_CURRENT_SOURCE_DIR}/FDBTableViewer.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FDBTableViewer.ui
  ${CMAKE_CURRENT_SOURCE_DIR}/FDBUpgrade.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FDBUpgrade.ui
  ${CMAKE_CURRENT_SOURCE_DIR}/MTableViewer.cpp)

# The registry store of input sources with its definition-file reader, the
# machine list, the category tree, the memberships and their export files.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/CInpSrcManager.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/MIniFile.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTableInpSrcMachineList.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CInpSrcCategoryTree.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTableInpSrcCategory.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTableInpSrcCatSource.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/MInpSrcText.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CInpSrcExportFile.cpp)

# The machine-list windows, the two input-source pickers, the list and
# category maintenance windows, and the rules beside them.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/MInpSrcForms.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FInpSrcMachineList.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FInpSrcMachineList.ui
  ${CMAKE_CURRENT_SOURCE_DIR}/FInpSrcAddMachine.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FInpSrcAddMachine.ui
  ${CMAKE_CURRENT_SOURCE_DIR}/FSelectInpSrc.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FSelectInpSrc.ui
  ${CMAKE_CURRENT_SOURCE_DIR}/FSelectInpSrcFromCat.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FSelectInpSrcFromCat.ui
  ${CMAKE_CURRENT_SOURCE_DIR}/FInpSrcMaint.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FInpSrcMaint.ui
  ${CMAKE_CURRENT_SOURCE_DIR}/FInpSrcCatMaint.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FInpSrcCatMaint.ui
  ${CMAKE_CURRENT_SOURCE_DIR}/CInpSrcCatTreeRules.cpp)

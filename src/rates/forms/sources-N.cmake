list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/MRateKeys.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/MRateShiftRules.cpp)
# The rate code list window.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/CFRateCodeLstMaint.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FRateCodeLstMaint.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FRateCodeLstMaint.ui)
# The CPU normalisation list and its factor dialog.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/CFCpuNormLstMaint.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CFCPUNormMaint.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FCpuNormLstMaint.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FCpuNormLstMaint.ui
  ${CMAKE_CURRENT_SOURCE_DIR}/FCPUNormMaint.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FCPUNormMaint.ui)
# The rate code editor and the rate shift window, with the editor's rules.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/MRateCodeRules.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CFRateCodeMaint.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FRateCodeMaint.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FRateCodeMaint.ui
  ${CMAKE_CURRENT_SOURCE_DIR}/CFRateShiftMaint.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FRateShiftMaint.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FRateShiftMaint.ui)

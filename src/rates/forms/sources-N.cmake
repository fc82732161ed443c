list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/MRateKeys.cpp)
# The rate code list window.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/CFRateCodeLstMaint.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FRateCodeLstMaint.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FRateCodeLstMaint.ui)

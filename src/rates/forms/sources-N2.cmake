list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/MRateMessages.cpp)
# The rate code picker.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/MRateCodeRows.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/MRatePicker.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CFSelectRateCode.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FSelectRateCode.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FSelectRateCode.ui)
# The rate group order window and the rate group tree.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/CFRateGroupSequence.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FRateGroupSequence.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FRateGroupSequence.ui
  ${CMAKE_CURRENT_SOURCE_DIR}/FRateGroupMaint.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FRateGroupMaint.ui)

list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/MRateKeys.cpp)

# The load registry, the usage rows of loads and the file type names.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/MLoadTrackingHelper.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTableLoadTracking.cpp)

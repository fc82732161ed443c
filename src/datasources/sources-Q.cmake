# The web page utilities.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/CWebUtils.cpp)

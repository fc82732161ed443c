# Configuration: the data-source store, the settings object and the option tables.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/CWebDSN.cpp)

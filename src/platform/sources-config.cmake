# Configuration: the data-source store, the settings object and the option
# tables. The option tables take their names from the table registry, and
# saving the close-date setting re-dates the calendar, so the folder links
# those two targets as well (static libraries; the links may go both ways).
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/CWebDSN.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTableConfigOptions.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CConfigSettings.cpp)
list(APPEND links tavo_schema tavo_usage)

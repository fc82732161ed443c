# Configuration: the table names, the data-source store, the settings object
# and the option tables. Saving the close-date setting re-dates the calendar
# lent to the settings object through ICalendarCloseDates.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/MAdminTableNames.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CWebDSN.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTableConfigOptions.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CConfigSettings.cpp)

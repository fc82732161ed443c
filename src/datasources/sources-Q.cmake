# The web page utilities and the plain logic of the data-source windows: the
# data-source rows, the editor's values, the connection information layout and
# the web server restart.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/CWebUtils.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CDataSourceRows.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CSelectDSNState.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CConnectionInfoLayout.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CWebServerRestart.cpp)
# The ODBC installer over odbcinst and the web site language conversion.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/COdbcAdministrator.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CWebLanguageConvert.cpp)

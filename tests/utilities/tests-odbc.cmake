# ODBC data-source entries, read from temporary odbc.ini files.
list(APPEND test_sources
  ${CMAKE_CURRENT_SOURCE_DIR}/CODBCDataSourceTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/COdbcIniFileTest.cpp)

# ODBC data-source entries of the driver manager's odbc.ini files.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/CODBCDataSource.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CODBCDataSourceList.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/COdbcIniFile.cpp)
pkg_check_modules(TAVO_ODBCINST REQUIRED IMPORTED_TARGET odbcinst)
list(APPEND links PkgConfig::TAVO_ODBCINST)

# The keywords the ODBC drivers run here read from a data source's entry.
list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/COdbcDriverKeywords.cpp)

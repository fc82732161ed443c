# The SQL dialects: their texts per product, and the catalog lookups (real on
# SQLite and PostgreSQL, through the recording provider for the others).
list(APPEND test_sources
  ${CMAKE_CURRENT_SOURCE_DIR}/IDBInfoTest.cpp)

# Rows per second of the ADO bulk loader into a 14-column detail-shaped table
# on SQLite and (with scripts/test-env sourced) PostgreSQL, beside the
# databases' own bulk tools (sqlite3 .import, psql \copy) on the same rows.
if(TARGET tavo_platform)
  add_executable(bench_bulkload ${CMAKE_CURRENT_SOURCE_DIR}/BulkLoadBench.cpp)
  target_link_libraries(bench_bulkload PRIVATE tavo_platform benchmark::benchmark)
  # The detail table and its column declarations, shared with the tests.
  target_include_directories(bench_bulkload PRIVATE ${PROJECT_SOURCE_DIR}/tests/platform)
endif()

# Rows per second through the ado layer beside raw ODBC calls, on SQLite and
# (with scripts/test-env sourced) PostgreSQL.
if(TARGET tavo_ado)
  add_executable(bench_ado ${CMAKE_CURRENT_SOURCE_DIR}/AdoBench.cpp)
  target_link_libraries(bench_ado PRIVATE tavo_ado benchmark::benchmark)
endif()

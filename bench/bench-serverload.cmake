# The server feed loader end to end (detail file into a fresh database), the
# parse alone and the row-by-row path, on SQLite and (with scripts/test-env
# sourced) PostgreSQL.
if(TARGET tavo_feeds AND TARGET tavo_testsupport_db)
  add_executable(bench_serverload ${CMAKE_CURRENT_LIST_DIR}/ServerLoadBench.cpp)
  target_link_libraries(bench_serverload PRIVATE tavo_feeds tavo_schema tavo_testsupport_db
    benchmark::benchmark)
  target_compile_definitions(bench_serverload PRIVATE TAVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()

# The load archive's archive and restore runs of one detail load beside the
# databases' own tools and zip, on SQLite and (with scripts/test-env sourced)
# PostgreSQL.
if(TARGET tavo_archive AND TARGET tavo_testsupport_db)
  add_executable(bench_archive ${CMAKE_CURRENT_LIST_DIR}/ArchiveBench.cpp)
  target_link_libraries(bench_archive PRIVATE tavo_archive tavo_schema tavo_testsupport_db
    benchmark::benchmark)
  target_compile_definitions(bench_archive PRIVATE TAVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()
# A server load and a configuration save beside an archive run of a big
# detail load on one SQLite file (the run in a second process), against the
# same writers alone.
if(TARGET tavo_archive AND TARGET tavo_feeds AND TARGET tavo_testsupport_db)
  add_executable(bench_loadbesidearchive ${CMAKE_CURRENT_LIST_DIR}/LoadBesideArchiveBench.cpp)
  target_link_libraries(bench_loadbesidearchive PRIVATE tavo_archive tavo_feeds tavo_schema
    tavo_testsupport_db benchmark::benchmark)
  target_compile_definitions(bench_loadbesidearchive PRIVATE TAVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()

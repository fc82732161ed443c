# The group tree window's build beside the user store's calls alone, on SQLite
# and (with scripts/test-env sourced) PostgreSQL.
if(TARGET tavo_users_forms AND TARGET tavo_reports AND TARGET tavo_testsupport_db)
  add_executable(bench_group_tree ${CMAKE_CURRENT_LIST_DIR}/GroupTreeBench.cpp)
  target_link_libraries(bench_group_tree PRIVATE tavo_users_forms tavo_reports tavo_schema tavo_testsupport_db
    Qt6::Widgets benchmark::benchmark)
  target_compile_definitions(bench_group_tree PRIVATE TAVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()

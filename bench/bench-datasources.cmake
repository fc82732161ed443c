# The data-source dialog's list of odbc.ini beside reading the file, and its
# save of one data source, once per process, beside the same save without the
# read-back through the driver manager.
if(TARGET tavo_datasources)
  add_executable(bench_odbcini ${CMAKE_CURRENT_LIST_DIR}/OdbcIniBench.cpp)
  target_link_libraries(bench_odbcini PRIVATE tavo_datasources tavo_win benchmark::benchmark)
endif()
# The main window's data-source maintenance used again and again (the window,
# the reconnection, the start-up checks, the tree) beside plain connections:
# its time and the memory it keeps, on SQLite and PostgreSQL.
if(TARGET tavo_shell_forms AND TARGET tavo_testsupport_db)
  add_executable(bench_datasource_maintenance ${CMAKE_CURRENT_LIST_DIR}/DataSourceMaintenanceBench.cpp)
  target_link_libraries(bench_datasource_maintenance PRIVATE tavo_shell_forms tavo_testsupport_db
    Qt6::Widgets benchmark::benchmark)
  target_include_directories(bench_datasource_maintenance PRIVATE ${PROJECT_SOURCE_DIR}/src/shell/forms)
  target_compile_definitions(bench_datasource_maintenance PRIVATE TAVO_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()

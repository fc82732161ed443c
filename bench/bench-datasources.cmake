# The data-source dialog's list of odbc.ini beside reading the file, and its
# save of one data source, once per process, beside the same save without the
# read-back through the driver manager.
if(TARGET tavo_datasources)
  add_executable(bench_odbcini ${CMAKE_CURRENT_LIST_DIR}/OdbcIniBench.cpp)
  target_link_libraries(bench_odbcini PRIVATE tavo_datasources tavo_win benchmark::benchmark)
endif()

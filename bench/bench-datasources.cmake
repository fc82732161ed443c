# The data-source dialog's list and save of odbc.ini beside reading and
# replacing the file once.
if(TARGET tavo_datasources)
  add_executable(bench_odbcini ${CMAKE_CURRENT_LIST_DIR}/OdbcIniBench.cpp)
  target_link_libraries(bench_odbcini PRIVATE tavo_datasources benchmark::benchmark)
endif()

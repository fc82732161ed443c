# The report deployment through a registered reporting component program,
# beside starting the same program through the piped child.
if(TARGET tavo_reports)
  add_executable(bench_report_deploy ${CMAKE_CURRENT_LIST_DIR}/ReportDeployBench.cpp)
  target_link_libraries(bench_report_deploy PRIVATE tavo_reports benchmark::benchmark)
endif()
# The report group tree window's refresh beside its statements alone.
if(TARGET tavo_reports_forms)
  add_executable(bench_report_tree ${CMAKE_CURRENT_LIST_DIR}/ReportTreeBench.cpp)
  target_link_libraries(bench_report_tree PRIVATE tavo_reports_forms Qt6::Widgets
                        benchmark::benchmark)
endif()

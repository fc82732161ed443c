# The table viewer over a detail-shaped table of 100,000 and 1,000,000 rows:
# the first screen and the whole table beside raw ado reads, with the peak
# memory of the whole-table run, on SQLite and (with scripts/test-env sourced)
# PostgreSQL.
if(TARGET tavo_tools_forms)
  add_executable(bench_tableviewer ${CMAKE_CURRENT_LIST_DIR}/TableViewerBench.cpp)
  target_link_libraries(bench_tableviewer PRIVATE tavo_tools_forms Qt6::Widgets
                        benchmark::benchmark)
endif()
# The event viewer over a store of 1,000,000 records (10,000 in the last 7
# days): RefreshForm beside the store's read alone, and the expansion of the
# largest date node, offscreen.
if(TARGET tavo_tools_forms)
  add_executable(bench_eventviewer ${CMAKE_CURRENT_LIST_DIR}/EventViewerBench.cpp)
  target_link_libraries(bench_eventviewer PRIVATE tavo_tools_forms Qt6::Widgets
                        PkgConfig::TAVO_SQLITE3 benchmark::benchmark)
endif()

# The load tracking window on 100,000 loads, offscreen.
if(TARGET tavo_usage_forms)
  add_executable(bench_loadtracking ${CMAKE_CURRENT_LIST_DIR}/LoadTrackingBench.cpp)
  target_link_libraries(bench_loadtracking PRIVATE tavo_usage_forms Qt6::Widgets
                        benchmark::benchmark)
endif()

# The keyed list of the window kit: 100,000 rows filled and sorted offscreen.
if(TARGET tavo_utilities_forms)
  add_executable(bench_keyedlist ${CMAKE_CURRENT_LIST_DIR}/KeyedListBench.cpp)
  target_link_libraries(bench_keyedlist PRIVATE tavo_utilities_forms Qt6::Widgets
                        benchmark::benchmark)
endif()

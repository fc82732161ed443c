# Records per second of the server detail file, written and read back.
if(TARGET tavo_feedfiles)
  add_executable(bench_feedfiles ${CMAKE_CURRENT_LIST_DIR}/FeedFilesBench.cpp)
  target_link_libraries(bench_feedfiles PRIVATE tavo_feedfiles benchmark::benchmark)
endif()

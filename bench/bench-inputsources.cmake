# The input-source category tree read once per table beside its floor and
# beside two queries per category.
if(TARGET tavo_inputsources)
  add_executable(bench_inpsrc_tree ${CMAKE_CURRENT_LIST_DIR}/InpSrcTreeBench.cpp)
  target_link_libraries(bench_inpsrc_tree PRIVATE tavo_inputsources benchmark::benchmark)
endif()

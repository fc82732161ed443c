# The rate code list with its group titles on a large rate model.
if(TARGET tavo_rates)
  add_executable(bench_rates ${CMAKE_CURRENT_SOURCE_DIR}/RateCodeListBench.cpp)
  target_link_libraries(bench_rates PRIVATE tavo_rates benchmark::benchmark)
endif()

# One refresh of the scheduler's task list beside its floor.
if(TARGET tavo_inputsources)
  add_executable(bench_task_scheduler ${CMAKE_CURRENT_LIST_DIR}/TaskSchedulerBench.cpp)
  target_link_libraries(bench_task_scheduler PRIVATE tavo_inputsources benchmark::benchmark)
endif()

# The task scheduler over a stand-in crontab program, and the real runner.
if(TARGET tavo-taskrun)
  list(APPEND test_sources CronScheduleTest.cpp CronTaskSchedulerTest.cpp TaskRunnerTest.cpp)
endif()

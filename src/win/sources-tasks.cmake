# The task scheduler over cron: schedules, the task store, the library and the
# runner program's work.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/CronSchedule.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TaskStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CronTaskScheduler.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TaskRunner.cpp)

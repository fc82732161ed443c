# The scheduled-task editor with its rules, and the Input Sources Scheduler.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/CScheduledTaskEditRules.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FScheduledTaskEdit.cpp)
list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/FInpSrcScheduler.cpp)

# The task scheduler of collection machines over the task-scheduler library.
list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/CTavoTaskScheduler.cpp)
list(APPEND links tavo_win tavo_utilities)

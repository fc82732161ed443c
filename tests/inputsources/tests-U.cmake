# The task scheduler class over a scripted task-scheduler library.
tavo_add_test(inputsources_tasks SOURCES CTavoTaskSchedulerTest.cpp LINK tavo_inputsources)

# The scheduled-task editor: its rules without widgets, and the window on the
# offscreen platform.
tavo_add_test(inputsources_tasks_rules
  SOURCES CScheduledTaskEditRulesTest.cpp
  LINK tavo_inputsources_forms)
if(TARGET tavo_testsupport_forms)
  tavo_add_test(inputsources_tasks_windows
    SOURCES FScheduledTaskEditTest.cpp
    LINK tavo_inputsources_forms tavo_testsupport_forms
    QT)
endif()
# The Input Sources Scheduler over a stand-in crontab program and the real
# runner, on SQLite.
if(TARGET tavo_testsupport_forms AND TARGET tavo_testsupport_db AND TARGET tavo-taskrun)
  tavo_add_test(inputsources_scheduler
    SOURCES FInpSrcSchedulerTest.cpp InpSrcWindowTest.cpp
    LINK tavo_inputsources_forms tavo_testsupport_forms tavo_testsupport_db
    QT)
  add_dependencies(test_inputsources_scheduler tavo-taskrun)
  target_include_directories(test_inputsources_scheduler PRIVATE ${PROJECT_SOURCE_DIR}/tests/win)
  target_compile_definitions(test_inputsources_scheduler PRIVATE
    TAVO_TASKRUN_EXE="$<TARGET_FILE:tavo-taskrun>")
endif()
# The dispatch key of the main window that opens the scheduler.
if(TARGET tavo_shell_forms AND TARGET tavo_testsupport_forms)
  tavo_add_test(inputsources_scheduler_opener
    SOURCES TaskSchedulerWindowsTest.cpp ${PROJECT_SOURCE_DIR}/tests/shell/ShellTestSupport.cpp
    LINK tavo_shell_forms tavo_testsupport_forms tavo_testsupport_db
    QT)
  target_include_directories(test_inputsources_scheduler_opener PRIVATE
    ${PROJECT_SOURCE_DIR}/tests/shell ${PROJECT_SOURCE_DIR}/src/shell/forms)
endif()

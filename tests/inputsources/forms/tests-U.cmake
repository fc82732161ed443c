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

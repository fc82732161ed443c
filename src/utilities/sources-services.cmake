# Event log, product event entries, services, processes, machine lists and
# system and file versions.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/CEventLogScan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CWinEventLog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CTavoEventLog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CServiceControl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CWin32Process.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CExecWin32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/COpSysInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CVerInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CNTMachineList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CMachineBrowserState.cpp)

list(APPEND test_sources
  CEventLogScanTest.cpp
  CWinEventLogTest.cpp
  CTavoEventLogTest.cpp
  CServiceControlTest.cpp
  CWin32ProcessTest.cpp
  SystemInfoTest.cpp
  CNTMachineListTest.cpp
  CMachineBrowserStateTest.cpp)

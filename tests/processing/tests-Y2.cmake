list(APPEND test_sources CProcessRunStateTest.cpp)

list(APPEND test_sources CProcessTAVOLoadTest.cpp FProcessVersionsTest.cpp FTableMaintTest.cpp)

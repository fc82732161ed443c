list(APPEND test_sources FProcessVersionsTest.cpp FTableMaintTest.cpp)

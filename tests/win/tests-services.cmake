list(APPEND test_sources EventLogTest.cpp ProcessTest.cpp)

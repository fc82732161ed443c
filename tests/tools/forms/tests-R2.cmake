list(APPEND sources FEventViewerTest.cpp FDatabaseProfilerTest.cpp)

list(APPEND sources FEventViewerTest.cpp FDatabaseProfilerTest.cpp FDBSPExecTest.cpp)

list(APPEND sources FEventViewerTest.cpp)

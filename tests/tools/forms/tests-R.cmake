list(APPEND sources FDBTableViewerTest.cpp)

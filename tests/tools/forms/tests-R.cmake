list(APPEND sources FDBTableViewerTest.cpp FDBUpgradeTest.cpp)

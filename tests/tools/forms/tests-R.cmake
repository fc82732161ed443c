list(APPEND sources FDBTableViewerTest.cpp FDBUpgradeTest.cpp FDBInitializeTest.cpp FDBTableManagerTest.cpp FDBObjectsMaintTest.cpp)

list(APPEND sources CTableViewerSourceTest.cpp CRowPagerTest.cpp)

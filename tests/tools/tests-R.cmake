list(APPEND sources CTableViewerSourceTest.cpp CRowPagerTest.cpp ToolsRulesTest.cpp AdminCheckTest.cpp)

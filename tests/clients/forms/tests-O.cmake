list(APPEND test_sources MClientEntriesTest.cpp FClientLstMaintTest.cpp FSelectClientTest.cpp)
list(APPEND test_sources MContactLinksTest.cpp FClientContactTest.cpp)
list(APPEND test_sources FIdentLstMaintTest.cpp)
list(APPEND test_sources MAcctLevelRulesTest.cpp FAcctStructLstMaintTest.cpp)

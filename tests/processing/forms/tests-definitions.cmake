list(APPEND test_sources FProcessDefLstMaintTest.cpp)

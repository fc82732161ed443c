list(APPEND test_sources FTavoCBSLoadTest.cpp)

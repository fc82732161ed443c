list(APPEND sources CTavoCBSLoadTest.cpp)

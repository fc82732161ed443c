list(APPEND sources CTavoMVSLoadTest.cpp)

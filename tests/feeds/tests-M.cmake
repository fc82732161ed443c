list(APPEND sources CTavoMVSLoadTest.cpp)
list(APPEND sources CTavoClientLoadTest.cpp)

list(APPEND sources CTavoMVSLoadTest.cpp)
list(APPEND sources CTavoClientLoadTest.cpp)
list(APPEND sources CTavoDesktopLoadTest.cpp)

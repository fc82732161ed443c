list(APPEND test_sources FTavoMVSLoadTest.cpp)

list(APPEND sources CTavoMVSFilesTest.cpp)

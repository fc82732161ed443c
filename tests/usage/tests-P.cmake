list(APPEND sources MLoadListCopyTest.cpp)

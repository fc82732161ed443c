list(APPEND test_sources ComponentsTest.cpp)

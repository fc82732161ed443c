list(APPEND test_sources TwoRateEditorsTest.cpp)
list(APPEND test_sources RateBoxWidthsTest.cpp)

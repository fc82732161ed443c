list(APPEND test_sources TwoRateEditorsTest.cpp)
list(APPEND test_sources RateBoxWidthsTest.cpp)
list(APPEND test_sources TwoRateGroupTreesTest.cpp)

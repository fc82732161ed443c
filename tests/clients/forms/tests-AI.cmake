list(APPEND test_sources TwoEditorsTest.cpp)
list(APPEND test_sources ClientBoxWidthsTest.cpp)

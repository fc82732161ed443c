list(APPEND test_sources TwoEditorsTest.cpp AcctStructFromTheMainWindowTest.cpp)
list(APPEND test_sources ClientBoxWidthsTest.cpp)

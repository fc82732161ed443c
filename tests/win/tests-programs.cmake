list(APPEND test_sources PipedChildTest.cpp ComponentProgramTest.cpp)

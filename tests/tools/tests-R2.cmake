list(APPEND sources CEventTreeBuilderTest.cpp)

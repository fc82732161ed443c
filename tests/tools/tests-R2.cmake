list(APPEND sources CEventTreeBuilderTest.cpp CProfileTreeTest.cpp CProcedureListTest.cpp)

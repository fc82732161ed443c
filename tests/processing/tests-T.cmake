list(APPEND test_sources CEngineProgramTest.cpp)

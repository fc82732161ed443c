list(APPEND test_sources CLoadPriorityGuardTest.cpp)

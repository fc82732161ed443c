list(APPEND test_sources
  CControlFileTest.cpp)

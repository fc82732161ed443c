list(APPEND test_sources
  CControlFileTest.cpp
  CProcessDefListTest.cpp
  CTextFileSortTest.cpp
  MProcessingEnginesTest.cpp)

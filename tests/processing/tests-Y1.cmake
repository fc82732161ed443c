list(APPEND test_sources
  CControlFileTest.cpp
  CProcessDefListTest.cpp
  CProcessTAVOTest.cpp
  CTableFileTest.cpp
  CTextFileSortTest.cpp
  MProcessingEnginesTest.cpp)

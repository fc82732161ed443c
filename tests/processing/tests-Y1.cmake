list(APPEND test_sources
  CControlFileTest.cpp
  CProcessDefListTest.cpp
  PrivateRoot.cpp
  SampleDefinitionTest.cpp
  CProcessTAVOTest.cpp
  CTableFileTest.cpp
  CTextFileSortTest.cpp
  MProcessingEnginesTest.cpp)
if(TARGET tavo_testsupport_db)
  list(APPEND test_sources ${PROJECT_SOURCE_DIR}/tests/platform/ConfigTestSupport.cpp)
  list(APPEND test_links tavo_testsupport_db)
endif()

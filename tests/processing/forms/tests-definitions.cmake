list(APPEND test_sources FProcessDefLstMaintTest.cpp FProcessDefMaintTest.cpp
  TwoDefinitionEditorsTest.cpp EditorWritesWhatChangedTest.cpp DefinitionAtTheRootTest.cpp
  DefinitionsFolderShownTest.cpp ${PROJECT_SOURCE_DIR}/tests/platform/ConfigTestSupport.cpp
  ${PROJECT_SOURCE_DIR}/tests/processing/DefinitionHolder.cpp
  ${PROJECT_SOURCE_DIR}/tests/processing/PrivateRoot.cpp)

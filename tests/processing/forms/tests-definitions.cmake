list(APPEND test_sources FProcessDefLstMaintTest.cpp FProcessDefMaintTest.cpp
  TwoDefinitionEditorsTest.cpp EditorWritesWhatChangedTest.cpp
  ${PROJECT_SOURCE_DIR}/tests/processing/DefinitionHolder.cpp)

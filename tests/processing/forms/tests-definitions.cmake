list(APPEND test_sources FProcessDefLstMaintTest.cpp FProcessDefMaintTest.cpp
  TwoDefinitionEditorsTest.cpp
  ${PROJECT_SOURCE_DIR}/tests/processing/DefinitionHolder.cpp)

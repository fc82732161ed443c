list(APPEND test_sources FProcessDefLstMaintTest.cpp FProcessDefMaintTest.cpp
  ${PROJECT_SOURCE_DIR}/tests/processing/DefinitionHolder.cpp)

list(APPEND test_sources CEngineProgramTest.cpp)
list(APPEND test_sources ProcessingRunProgramsTest.cpp DefinitionHolder.cpp)

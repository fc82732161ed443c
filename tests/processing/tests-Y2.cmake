list(APPEND test_sources CDefinitionEditorStateTest.cpp CProcessRunStateTest.cpp
  CResultViewerRulesTest.cpp)

list(APPEND test_sources CDefinitionEditorStateTest.cpp CProcessRunStateTest.cpp
  CEditorCommandsTest.cpp CResultViewerRulesTest.cpp)

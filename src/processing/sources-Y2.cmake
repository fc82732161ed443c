# The rules of the process definition windows, without widgets.
list(APPEND sources
  CDefinitionEditorState.cpp
  CProcessRunState.cpp
  CProcessTabMapping.cpp
  CResultViewerRules.cpp)

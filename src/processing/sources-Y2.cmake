# The rules of the process definition windows, without widgets.
list(APPEND sources
  CAcctTabMapping.cpp
  CBillTabMapping.cpp
  CDefinitionEditorState.cpp
  CEditorCommands.cpp
  CEditorGridRules.cpp
  CProcessRunState.cpp
  CProcessTabMapping.cpp
  MDefinitionFields.cpp
  CResultViewerRules.cpp)

list(APPEND sources
  CControlFile.cpp
  CControlFileAcct.cpp
  CControlFileBill.cpp
  CControlFileProcess.cpp
  CEngineProgram.cpp
  CProcessDefList.cpp
  CTextFileSort.cpp
  MProcessDefinition.cpp
  MProcessingEngines.cpp
  MReplaceFile.cpp)

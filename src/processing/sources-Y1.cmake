list(APPEND sources
  CControlFile.cpp
  CControlFileAcct.cpp
  CControlFileBill.cpp
  CControlFileProcess.cpp
  CEngineProgram.cpp
  CProcessDefList.cpp
  CProcessTAVO.cpp
  CTableFile.cpp
  CTextFileSort.cpp
  MProcessDefinition.cpp
  MProcessingEngines.cpp)

list(APPEND sources
  CControlFile.cpp
  CControlFileAcct.cpp
  CControlFileBill.cpp
  CControlFileProcess.cpp
  CProcessDefList.cpp
  MProcessDefinition.cpp
  MReplaceFile.cpp)

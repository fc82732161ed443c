list(APPEND sources
  CControlFile.cpp
  CControlFileAcct.cpp
  CControlFileBill.cpp
  CControlFileProcess.cpp
  MProcessDefinition.cpp
  MReplaceFile.cpp)

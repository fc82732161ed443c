list(APPEND sources
  CControlFile.cpp
  CControlFileAcct.cpp
  CControlFileBill.cpp
  CControlFileProcess.cpp
  CProcessDefList.cpp
  CTextFileSort.cpp
  MProcessDefinition.cpp
  MReplaceFile.cpp)

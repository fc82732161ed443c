# Text file readers and writers, CSV records, date-range keywords, file listings.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/TextFile_p.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ITextFileReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CTextFileReaderMapped.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CTextFileReaderSequential.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CTextFileReaderVB.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CTextFileReaderScrRun.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CTextFileWriterScrRun.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MReplaceFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MLeftoverFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CCSVParser.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CCSVFile.cpp
)
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/CTAVODate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CFileSystemFileList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CFileSystemPath.cpp
)

# Text files, CSV records, date-range keywords and file listings.
list(APPEND test_sources
  ${CMAKE_CURRENT_LIST_DIR}/TextFileReaderTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CTextFileWriterScrRunTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MReplaceFileTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CSVTest.cpp
)
list(APPEND test_sources
  ${CMAKE_CURRENT_LIST_DIR}/CTAVODateTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileSystemTest.cpp
)

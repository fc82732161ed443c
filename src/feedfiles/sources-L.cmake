# The server summary file with its record classes, and the server ident file.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/ICBSSummaryRecord.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTavoCBSSummaryFile.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTavoCBSIdentFile.cpp)

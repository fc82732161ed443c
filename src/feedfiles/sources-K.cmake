# The server detail file with its three record layouts, and the server
# resource-utilisation file.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/MFeedFields.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/MFeedFileText.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ICBSDetailRecord.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CBSDetailRecord200106.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CBSDetailRecord200306.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CBSDetailRecord200411.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTavoCBSDetailFile.cpp)
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/CTavoCBSResourceUtilFile.cpp)

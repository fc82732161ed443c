# The mainframe feed files: client, rate and summary readers.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/CTavoMVSFile.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTavoMVSClientFile.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTavoMVSRateFile.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTavoMVSSummaryFile.cpp)

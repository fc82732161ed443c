# The mainframe loader and the calendar periods the summary readers look up.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/MFeedCalendar.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CFeedLoadGroup.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTavoMVSLoad.cpp)
# The client CSV loader.
list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/CTavoClientLoad.cpp)
# The desktop database loader.
list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/CTavoDesktopLoad.cpp)

# The mainframe file load window and what the feed load windows share.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/MFeedLoadWindow.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CFeedLoadWindow.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FTavoMVSLoad.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FTavoMVSLoad.ui)
# The desktop table load window.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/FTavoDesktopLoad.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FTavoDesktopLoad.ui)

# The server file load window.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/FTavoCBSLoad.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FTavoCBSLoad.ui)

# The server feed loader and the steps every feed load shares.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/CFeedLoadSteps.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTavoCBSLoad.cpp)

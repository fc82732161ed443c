# Number text and rounding, and the small helpers.
list(APPEND test_sources
  ${CMAKE_CURRENT_LIST_DIR}/MMathTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MListSortTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/HelpersTest.cpp
)

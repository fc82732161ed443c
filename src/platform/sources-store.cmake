# What the data-access classes of the subsystems share: the borrowed
# references, error text and (column, row) lists of a store, and the texts
# they place into SQL statements.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/MSqlText.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTableStore.cpp)

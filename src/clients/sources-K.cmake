# Identifiers and the identifier values of detail lines.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/CTableIdent.cpp)

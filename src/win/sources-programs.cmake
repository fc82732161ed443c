# Programs spoken to through pipes: the piped child and the client of the
# component-program protocol.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/PipedChild.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ComponentProgram.cpp)

# Programs spoken to through pipes: the piped child and the client of the
# component-program protocol; programs opened apart under a guard; the thread
# that starts them all.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/ChildStart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OpenedProgram.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PipedChild.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ComponentProgram.cpp)

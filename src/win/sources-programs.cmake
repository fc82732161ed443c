# Programs spoken to through pipes: the piped child and the client of the
# component-program protocol, under the guard that ends them with this
# program; programs the user opens, left to the user; the thread that starts
# them all.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/ChildStart.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChildGuard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/OpenedProgram.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PipedChild.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ComponentProgram.cpp)

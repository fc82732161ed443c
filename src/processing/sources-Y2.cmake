# The rules of the process definition windows, without widgets.
list(APPEND sources
  CProcessRunState.cpp)

# What the feed loaders use from the system: the process priority of a load.
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/CLoadPriorityGuard.cpp)

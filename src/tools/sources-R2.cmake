# The event viewer's grouping of event-log entries and its filter rules.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/CEventTreeBuilder.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CEventViewerFilter.cpp)
# The database profiler's rows.
list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/CProfileTree.cpp)
list(APPEND links tavo_utilities)
# The stored-procedure runner's list and run results.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/CProcedureList.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CProcedureResult.cpp)

# The event viewer.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/FEventViewer.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FEventViewer.h)
# The database profiler.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/FDatabaseProfiler.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FDatabaseProfiler.h)
# The stored-procedure runner.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/FDBSPExec.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/FDBSPExec.h)

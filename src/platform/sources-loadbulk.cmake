# The per-load bulk writer of the usage-row classes, over the bulk loaders.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/CLoadBulkWriter.cpp)

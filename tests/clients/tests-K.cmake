list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/CTableIdentTest.cpp)
list(APPEND links tavo_clients)

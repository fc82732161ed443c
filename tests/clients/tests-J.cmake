list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/CTableClientTest.cpp)
list(APPEND links tavo_clients)

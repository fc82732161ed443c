list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/CTableClientTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTableClientBudgetTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTableAccountStructureTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTableClientWebTest.cpp)
list(APPEND links tavo_clients)

# The data classes: the shared frame, clients with contacts, numbers, budgets
# and web lists, account code structures.
list(APPEND sources
  ${CMAKE_CURRENT_SOURCE_DIR}/CTableFrame.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTableClient.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTableClientBudget.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTableClientWeb.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTableAccountStructure.cpp)

# The component registry over the classes hive.
list(APPEND sources ${CMAKE_CURRENT_LIST_DIR}/Components.cpp)

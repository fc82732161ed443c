list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/CTableRateGroupTree.cpp)

target_sources(test_utilities_forms PRIVATE ${CMAKE_CURRENT_LIST_DIR}/FBrowseForMachinesTest.cpp)

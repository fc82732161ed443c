# The rate openers: the rebuild of the rate identifiers on real databases.
target_sources(test_shell_forms PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/RateWindowsTest.cpp)
target_link_libraries(test_shell_forms PRIVATE tavo_rates)

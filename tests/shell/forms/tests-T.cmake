# The report distribution openers: the report logo command from the main window.
target_sources(test_shell_forms PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/ReportDistributionWindowsTest.cpp)
target_link_libraries(test_shell_forms PRIVATE tavo_reports)

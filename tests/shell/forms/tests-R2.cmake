# The inspection openers: the profiler, the stored-procedure runner and both
# event viewer entries chosen through the main window's controller.
target_sources(test_shell_forms PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/InspectionWindowsTest.cpp)

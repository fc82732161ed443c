# The client windows opened through the main window while what they show
# cannot be read.
list(APPEND test_sources ClientWindowsUnreadTest.cpp)

# The shift windows of two administrators at once, one opened through the
# main window.
list(APPEND test_sources TwoShiftWindowsTest.cpp)

list(APPEND sources CTableLoadTrackingTest.cpp)

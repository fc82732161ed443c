list(APPEND test_sources FTavoMVSLoadTest.cpp)
list(APPEND test_sources FTavoDesktopLoadTest.cpp)
list(APPEND test_sources FeedOpenersTest.cpp)

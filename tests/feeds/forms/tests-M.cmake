list(APPEND test_sources FTavoMVSLoadTest.cpp)
list(APPEND test_sources FTavoDesktopLoadTest.cpp
  ${PROJECT_SOURCE_DIR}/tests/platform/OdbcIni.cpp)
list(APPEND test_sources FeedOpenersTest.cpp)

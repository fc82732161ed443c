list(APPEND test_sources
  CEncryptTest.cpp
  CRegKeyTest.cpp
  CRegValueTest.cpp
  CSysMessageTest.cpp)

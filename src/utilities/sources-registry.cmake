# Registry values and keys, system error texts and the password cipher.
list(APPEND sources
  CEncrypt.cpp
  CRegKey.cpp
  CRegKeyList.cpp
  CRegValue.cpp
  CRegValueList.cpp
  CSysMessage.cpp)

# The password hash, the credential bag and the user and group store.
list(APPEND sources
  MSqlText.cpp
  CTableStore.cpp
  CHash.cpp
  CAuthenticate.cpp
  CTableUserGroup.cpp)

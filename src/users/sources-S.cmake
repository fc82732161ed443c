# The password hash, the credential bag and the user and group store.
list(APPEND sources
  CHash.cpp
  CAuthenticate.cpp
  CTableUserGroup.cpp
  MUserIds.cpp)

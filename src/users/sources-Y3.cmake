# The directory of this machine's accounts, read by the domain user browser.
list(APPEND sources
  CLocalUserDirectory.cpp)

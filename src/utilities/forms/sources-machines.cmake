# The machine browser.
list(APPEND sources
  FBrowseForMachines.cpp
  FBrowseForMachines.ui
  CFBrowseForMachines.cpp)

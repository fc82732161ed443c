# The engine versions window.
list(APPEND sources
  CFProcessVersions.cpp
  FProcessVersions.cpp
  FProcessVersions.ui)

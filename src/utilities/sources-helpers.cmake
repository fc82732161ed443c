# Number text and rounding, array sorts, and the small helpers (GUID text, clock, yield,
# clipboard, process ids, name-value collection, string stack, profiler).
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/MMath.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MVBHelper.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MListSort.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MAppYield.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MProcessID.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CNameValueCollection.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CStackString.cpp
  ${CMAKE_CURRENT_LIST_DIR}/CProfiler.cpp
)
pkg_check_modules(TAVO_UUID REQUIRED IMPORTED_TARGET uuid)
list(APPEND links PkgConfig::TAVO_UUID)

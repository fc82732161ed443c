# The event-log store and starting programs without a shell.
if(NOT TARGET PkgConfig::TAVO_SQLITE3)
  pkg_check_modules(TAVO_SQLITE3 REQUIRED IMPORTED_TARGET GLOBAL sqlite3)
endif()
list(APPEND sources
  ${CMAKE_CURRENT_LIST_DIR}/EventLog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Process.cpp)
list(APPEND links PkgConfig::TAVO_SQLITE3 Threads::Threads)

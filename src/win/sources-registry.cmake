# The registry store: one SQLite file per hive, through libsqlite3.
pkg_check_modules(TAVO_SQLITE3 REQUIRED IMPORTED_TARGET GLOBAL sqlite3)
list(APPEND sources Registry.cpp)
list(APPEND links PkgConfig::TAVO_SQLITE3)

# Database fixtures: a fresh SQLite file or PostgreSQL schema per test, and
# the parameterised base that runs a test on both. Test executables that use
# them link tavo_testsupport_db.
if(TARGET tavo_ado)
  add_library(tavo_testsupport_db STATIC ${CMAKE_CURRENT_SOURCE_DIR}/Database.cpp
                                         ${CMAKE_CURRENT_SOURCE_DIR}/SqliteWriter.cpp
                                         ${CMAKE_CURRENT_SOURCE_DIR}/OtherProgramLock.cpp
                                         ${CMAKE_CURRENT_SOURCE_DIR}/LockWaiter.cpp
                                         ${CMAKE_CURRENT_SOURCE_DIR}/LoopbackRelay.cpp
                                         ${CMAKE_CURRENT_SOURCE_DIR}/OtherProcessLock.cpp
                                         ${CMAKE_CURRENT_SOURCE_DIR}/SqliteStatementStart.cpp)
  target_link_libraries(tavo_testsupport_db PUBLIC tavo_testsupport tavo_ado GTest::gtest
                                                   PkgConfig::TAVO_SQLITE3)
endif()

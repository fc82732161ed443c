tavo_add_test(users
  SOURCES CHashTest.cpp CTableUserGroupTest.cpp CTableUserGroupGroupsTest.cpp
    TwoAdministratorsTest.cpp
  LINK tavo_users tavo_testsupport_db
  LABELS postgres)

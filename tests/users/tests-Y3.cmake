# The directory of this machine's accounts, on fixture files and on the
# machine's own passwd database.
tavo_add_test(users_directory
  SOURCES CLocalUserDirectoryTest.cpp
  LINK tavo_users)

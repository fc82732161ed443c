# The registry store and definition files on per-test machine hives and real
# files; the machine list, categories and memberships on SQLite and PostgreSQL.
tavo_add_test(inputsources
  SOURCES CInpSrcManagerTest.cpp MIniFileTest.cpp CTableInpSrcMachineListTest.cpp
          CTableInpSrcCategoryTest.cpp CTableInpSrcCatSourceTest.cpp CInpSrcExportFileTest.cpp
  LINK tavo_inputsources tavo_testsupport_db
  LABELS postgres)

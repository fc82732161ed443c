# The rate model's data-access classes on real SQLite and PostgreSQL, and the
# duplicate-key answers of the other products through the recording provider.
tavo_add_test(rates
  SOURCES CTableRateCodesTest.cpp CTableRateGroupsTest.cpp CTableRateListsTest.cpp
          CTableRateTablesTest.cpp CTableRateShiftsTest.cpp CTableRateIdentifiersTest.cpp
          CTableProcessTest.cpp CTableRateGroupTreeTest.cpp RateGroupsTwoAdministratorsTest.cpp
          CTableRateShiftRemovalTest.cpp
  LINK tavo_rates tavo_testsupport_db
  LABELS postgres)

# Configuration: the data-source store, the option tables and the settings
# object, on real registry hives and real SQLite and PostgreSQL databases.
list(APPEND test_sources
  ${CMAKE_CURRENT_SOURCE_DIR}/ConfigTestSupport.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CWebDSNTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CTableConfigOptionsTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ConfigOptionChangesTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CConfigSettingsTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CConfigSettingsSaveTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CConfigSettingsFailedReadTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/CConfigSettingsLocalTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/ProgramDataSourceTest.cpp)
list(APPEND test_links tavo_testsupport_db tavo_schema tavo_usage)
list(APPEND test_labels postgres)

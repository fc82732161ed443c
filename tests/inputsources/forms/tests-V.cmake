# The tree rules without widgets, and the windows on real widgets of the
# offscreen platform over real SQLite databases and per-test machine hives.
tavo_add_test(inputsources_rules
  SOURCES CInpSrcCatTreeRulesTest.cpp
  LINK tavo_inputsources_forms)
if(TARGET tavo_testsupport_forms AND TARGET tavo_testsupport_db)
  tavo_add_test(inputsources_windows
    SOURCES InpSrcWindowTest.cpp FInpSrcMachineListTest.cpp FSelectInpSrcTest.cpp
            FInpSrcMaintTest.cpp FInpSrcCatMaintTest.cpp
    LINK tavo_inputsources_forms tavo_testsupport_forms tavo_testsupport_db
    QT)
endif()
# The dispatch keys of the main window that open the input-source windows.
if(TARGET tavo_shell_forms AND TARGET tavo_testsupport_forms)
  tavo_add_test(inputsources_openers
    SOURCES InputSourceWindowsTest.cpp ${PROJECT_SOURCE_DIR}/tests/shell/ShellTestSupport.cpp
    LINK tavo_shell_forms tavo_testsupport_forms tavo_testsupport_db
    QT)
  target_include_directories(test_inputsources_openers PRIVATE
    ${PROJECT_SOURCE_DIR}/tests/shell ${PROJECT_SOURCE_DIR}/src/shell/forms)
endif()

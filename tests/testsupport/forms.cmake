# The window harness. tavo_testmain_qt is the main() of window tests: it
# isolates the process like the plain one and makes the QApplication.
# tavo_testsupport_forms finds controls, answers the windows, dialogs and
# message boxes that code under test opens, and saves screenshots.
add_library(tavo_testmain_qt STATIC ${CMAKE_CURRENT_SOURCE_DIR}/TestMainQt.cpp)
target_link_libraries(tavo_testmain_qt PUBLIC tavo_testsupport Qt6::Widgets)

if(TARGET tavo_utilities_forms)
  add_library(tavo_testsupport_forms STATIC ${CMAKE_CURRENT_SOURCE_DIR}/FormsHarness.cpp)
  target_link_libraries(tavo_testsupport_forms PUBLIC
    tavo_testsupport tavo_utilities_forms Qt6::Widgets Qt6::Test GTest::gtest)
  target_compile_definitions(tavo_testsupport_forms PRIVATE
    TAVO_BINARY_DIR="${PROJECT_BINARY_DIR}")
  # Window tests fail, rather than hang, on a window nobody answers.
  target_link_libraries(tavo_testmain_qt PUBLIC tavo_testsupport_forms)
  target_compile_definitions(tavo_testmain_qt PRIVATE TAVO_FORMS_HARNESS)
endif()

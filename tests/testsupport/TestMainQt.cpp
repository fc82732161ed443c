/*
 * Runs GoogleTest tests that need a QApplication. The environment and QT_QPA_PLATFORM are settled
 * first, because Qt picks its platform plugin while the QApplication is constructed.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "testsupport/TempDir.h"
#ifdef TAVO_FORMS_HARNESS
#include "testsupport/FormsHarness.h"
#endif

int main(int argc, char** argv) {
    tavo::test::IsolateEnvironment();
    // Run without a display unless the caller chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
#ifdef TAVO_FORMS_HARNESS
    tavo::test::InstallUnexpectedWindowGuard();
#endif
    return RUN_ALL_TESTS();
}

#include <gtest/gtest.h>

#include <QApplication>

#include "testsupport/TempDir.h"

int main(int argc, char** argv) {
    tavo::test::IsolateEnvironment();
    // Run without a display unless the caller chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

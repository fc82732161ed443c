#pragma once

#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FMain.h"
#include "testsupport/FormsHarness.h"

namespace tavo::test {

/// Chooses `id` in "Select TAVO Data Source" of `window` as a user does, and
/// lets the events it posts run.
inline void ChooseDataSource(FMain& window, const std::string& id) {
    auto* selector = Find<QComboBox>(&window, "cmbTAVODataSource");
    const int index = selector->findText(QString::fromStdString(id));
    ASSERT_GE(index, 0) << id;
    selector->setCurrentIndex(index);
    emit selector->activated(index);
    QTest::qWait(0);
}

/// Makes, loads and shows the main window on `environment` into `window`.
inline FMain& ShowMainWindow(std::unique_ptr<FMain>& window, IMainEnvironment& environment) {
    window = std::make_unique<FMain>(&environment);
    window->resize(501, 521);
    window->Load();
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return *window;
}

}  // namespace tavo::test

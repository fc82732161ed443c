#pragma once

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "UsageFixture.h"
#include "host/Host.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/TempDir.h"

namespace tavo::test {

/// A feed load window's test on the usage tables: shows the window through
/// its wrapper, clicks its type options and loads a file of a chosen type.
class FeedWindowTest : public UsageTest {
  protected:
    /// `OptionName` names the window's type options (`OptionName(i)`).
    explicit FeedWindowTest(const char* OptionName) : optionName_(OptionName) {}

    /// Shows the window `Name` of a `Wrapper` modally and runs `action` inside
    /// its modal loop; a window still open afterwards is closed with its
    /// close button.
    template <class Wrapper>
    void ShowWindow(const char* Name, const std::function<void(QWidget&)>& action) {
        Wrapper wrapper;
        wrapper.ConfigSettingsRef(settings);
        wrapper.AdoConnectionRef(conn);
        WindowScript script;
        bool shown = false;
        script.When(Name, [&](QWidget& window) {
            shown = true;
            action(window);
            if (window.isVisible()) Find<QPushButton>(&window, "btnCancel")->click();
        });
        wrapper.ShowForm(1);
        EXPECT_TRUE(shown);
    }
    QRadioButton* Option(QWidget& window, int i) {
        return Find<QRadioButton>(&window, (optionName_ + "(" + std::to_string(i) + ")").c_str());
    }
    /// Chooses the type, types the file and clicks "Load Data".
    void Load(QWidget& window, int type, const std::string& file) {
        Option(window, type)->click();
        Find<QLineEdit>(&window, "txtFileName")->setText(QString::fromStdString(file));
        Find<QPushButton>(&window, "btnLoad")->click();
    }
    /// Loads `file` of `type` and, at the load's first yield, checks the
    /// loading state, saves the screenshot `shot`, closes the window (the
    /// close box) and clicks "Load Data" again, which starts no second load.
    /// The window is still open after the load.
    void CloseDuringLoad(QWidget& window, int type, const std::string& file, const char* shot) {
        bool sawLoading = false;
        host::SetYield(std::make_shared<ActOnYield>([&] {
            sawLoading = Find<QPushButton>(&window, "btnCancel")->text() == "&Cancel" &&
                         !Find<QPushButton>(&window, "btnLoad")->isEnabled() &&
                         Find<QWidget>(&window, "fraProgress")->isVisible();
            SaveScreenshot({&window}, shot);
            window.close();
            Find<QPushButton>(&window, "btnLoad")->click();
        }));
        Load(window, type, file);
        host::SetYield(host.yield);
        EXPECT_TRUE(sawLoading);
        EXPECT_TRUE(window.isVisible()) << "closing during the load only cancelled it";
    }
    std::string FileName(QWidget& window) {
        return Find<QLineEdit>(&window, "txtFileName")->text().toStdString();
    }
    long Rows(const char* table) { return Count(std::string("SELECT COUNT(*) FROM ") + table); }

    TempDir dir;

  private:
    std::string optionName_;
};

}  // namespace tavo::test

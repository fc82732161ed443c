#include "feeds/forms/CFTAVOCBSLoad.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "CFeedProcessLoader.h"
#include "DetailFiles.h"
#include "FeedWindowTest.h"
#include "UsageFixture.h"
#include "host/Host.h"
#include "host/Scripted.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/TempDir.h"
#include "vb/OleDate.h"

namespace tavo {
namespace {

using test::Find;

class ServerLoadWindow : public test::FeedWindowTest {
  protected:
    ServerLoadWindow() : FeedWindowTest("optFileType") {}
    /// A detail file of `records` records of two resources.
    std::string DetailFile(int records) {
        const std::string path = (dir / "detail.txt").string();
        test::WriteDetailFile(path, records, 2);
        return path;
    }
    void Show(const std::function<void(QWidget&)>& action) {
        ShowWindow<CFTAVOCBSLoad>("FTavoCBSLoad", action);
    }
};

TEST_P(ServerLoadWindow, LoadsTheChosenTypeAndRemembersItsFile) {
    const std::string path = DetailFile(30);
    host.msgBox->Answer(host::vbOK);
    Show([&](QWidget& window) {
        EXPECT_EQ(window.windowTitle().toStdString(), "TAVO Server File Load");
        EXPECT_TRUE(Option(window, 0)->isChecked()) << "Ident at start";
        EXPECT_EQ(FileName(window), "");
        EXPECT_TRUE(Find<QCheckBox>(&window, "chkUseBulkLoad")->isChecked());
        EXPECT_FALSE(Find<QWidget>(&window, "fraProgress")->isVisible());
        EXPECT_EQ(Find<QPushButton>(&window, "btnCancel")->text().toStdString(), "C&lose");
        test::SaveScreenshot({&window}, "FTavoCBSLoad");
        // At its smallest the window grows for the progress frame, and shrinks back after.
        window.resize(window.minimumSizeHint());
        const QSize before = window.size();
        Load(window, 2, path);
        EXPECT_EQ(window.size(), before) << "the window keeps the size it had before the load";
        ASSERT_EQ(host.msgBox->shown.size(), 1u);
        EXPECT_EQ(host.msgBox->shown[0].prompt, "30 records loaded.");
        EXPECT_EQ(host.msgBox->shown[0].style, host::vbInformation);
        EXPECT_EQ(Find<QLabel>(&window, "lblProgressPercent")->text().toStdString(), "100%");
        EXPECT_TRUE(Find<QPushButton>(&window, "btnLoad")->isEnabled());
        Option(window, 3)->click();
        EXPECT_EQ(FileName(window), "") << "a type never loaded";
        Option(window, 2)->click();
        EXPECT_EQ(FileName(window), path);
    });
    EXPECT_EQ(Rows("TAVODetail"), 60);
    // Reopened, the window starts on Ident and keeps the detail file for its type.
    Show([&](QWidget& window) {
        EXPECT_TRUE(Option(window, 0)->isChecked());
        Option(window, 2)->click();
        EXPECT_EQ(FileName(window), path);
    });
}

TEST_P(ServerLoadWindow, ADuplicateAnsweredNoEndsTheLoadWithTheLoadersText) {
    const std::string path = DetailFile(5);
    host.msgBox->Answer(host::vbOK);
    host.msgBox->Answer(host::vbNo);
    host.msgBox->Answer(host::vbOK);
    Show([&](QWidget& window) {
        Load(window, 2, path);
        Find<QPushButton>(&window, "btnLoad")->click();
    });
    ASSERT_EQ(host.msgBox->shown.size(), 3u);
    EXPECT_EQ(host.msgBox->shown[1].prompt.rfind("A Detail file with the date range of ", 0), 0u);
    EXPECT_NE(host.msgBox->shown[1].prompt.find(" appears to have already been loaded.\n\nDo you "
                                                "want to continue loading the Detail file?"),
              std::string::npos);
    EXPECT_EQ(host.msgBox->shown[1].style,
              host::vbYesNo | host::vbExclamation | host::vbDefaultButton2);
    EXPECT_EQ(host.msgBox->shown[2].prompt.rfind("User stopped duplicate data loading.", 0), 0u);
    EXPECT_EQ(host.msgBox->shown[2].style, host::vbInformation);
    EXPECT_EQ(Rows("TAVODetail"), 10);
}

TEST_P(ServerLoadWindow, ACloseRequestDuringALoadCancelsIt) {
    const std::string path = DetailFile(400);
    host.msgBox->Answer(host::vbOK);
    Show([&](QWidget& window) { CloseDuringLoad(window, 2, path, "FTavoCBSLoad-loading"); });
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt, "User cancelled loading.");
    EXPECT_EQ(host.msgBox->shown[0].style, host::vbInformation);
    EXPECT_EQ(Rows("TAVODetail"), 0);
    EXPECT_EQ(Rows("TAVOLoadTracking"), 0);
}

/// Records what a processing run hears from its loader.
class RunEvents : public IProcessLoaderEvents {
  public:
    void StatusMessage(const std::string& Msg) override { messages.push_back(Msg); }
    void SummaryDuplicateData(vb::Date, vb::Date, const std::string&, bool&) override {}
    void DetailDuplicateData(vb::Date, vb::Date, const std::string&, bool& CancelFlag) override {
        ++questions;
        CancelFlag = true;
    }
    void PercentDone(long, bool&) override { ++percents; }
    std::vector<std::string> messages;
    int questions = 0;
    int percents = 0;
};

TEST_P(ServerLoadWindow, ProcessingRunsLoadThroughTheServerFeedLoader) {
    const std::string path = DetailFile(8);
    CFeedProcessLoader loader;
    RunEvents events;
    loader.Events(&events);
    loader.AdoConnectionRef(conn);
    loader.ConfigSettingsRef(settings.get());
    ASSERT_TRUE(loader.LoadGroupBegin());
    loader.FileName(path);
    loader.UseBulkLoad(false);
    ASSERT_TRUE(loader.LoadFileFromCBS(IProcessLoader::Detail)) << loader.LastErrorMessage();
    EXPECT_EQ(Rows("TAVODetail"), 16);
    EXPECT_EQ(events.messages.back(), "Loading complete.");
    EXPECT_GT(events.percents, 0);
    EXPECT_FALSE(loader.LoadFileFromCBS(IProcessLoader::Detail)) << "the run answers cancel";
    EXPECT_EQ(events.questions, 1);
    EXPECT_EQ(loader.LastErrorMessage().rfind("User stopped duplicate data loading.", 0), 0u);
    EXPECT_TRUE(loader.LoadGroupEnd());
    EXPECT_EQ(Rows("TAVODetail"), 16);
}

INSTANTIATE_TEST_SUITE_P(Db, ServerLoadWindow,
                         ::testing::Values(test::DbKind::SQLite, test::DbKind::PostgreSQL),
                         test::DbKindParamName());

}  // namespace
}  // namespace tavo

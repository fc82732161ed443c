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
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CFeedProcessLoader.h"
#include "ConnectedMainWindow.h"
#include "DetailFiles.h"
#include "FeedWindowTest.h"
#include "UsageFixture.h"
#include "WindowOpeners.h"
#include "ado/AnswerWatch.h"
#include "host/Host.h"
#include "host/Scripted.h"
#include "platform/MAdoHelper.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/LoopbackRelay.h"
#include "testsupport/ServerSessions.h"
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

/// The server load window as an administrator opens it: through the main
/// window's navigation entry, over a real database of either product, with
/// a second connection of another program.
class ServerLoadFromTheMainWindow : public test::MainWindowTest {
  protected:
    void SetUp() override {
        test::MainWindowTest::SetUp();
        if (IsSkipped()) return;
        test::CreateTables(
            conn, settings,
            {EAdminTable_Config, EAdminTable_ConfigOptions, EAdminTable_LoadTracking,
             EAdminTable_Detail, EAdminTable_DetailIdent, EAdminTable_Ident, EAdminTable_Summary,
             EAdminTable_SummaryToDetail, EAdminTable_ResourceUtil, EAdminTable_RateIdentifiers});
        AddFeedWindows(main->controller.RegisteredWindows());
        other = main->env.Database().Open();
        host.msgBox->shown.clear();
    }
    /// Loads `file` as an Ident file in the window the main window opens,
    /// answering its one box, and closes it.
    void LoadIdent(const std::string& file, const char* shot) {
        test::WindowScript script;
        script.When("FTavoCBSLoad", [&](QWidget& window) {
            Find<QRadioButton>(&window, "optFileType(0)")->click();
            Find<QLineEdit>(&window, "txtFileName")->setText(QString::fromStdString(file));
            host.msgBox->Answer(host::vbOK);
            Find<QPushButton>(&window, "btnLoad")->click();
            test::SaveScreenshot({&window}, shot);
            Find<QPushButton>(&window, "btnCancel")->click();
        });
        main->controller.NodeClick("KEY_DATALOAD_TAVOCBS");
        EXPECT_EQ(script.Shown(), std::vector<std::string>{"FTavoCBSLoad"});
    }
    std::vector<std::string> Query(const std::string& sql) { return test::Rows(conn, sql); }
    /// Makes the options table refuse every change of its row `name`, as a
    /// read-only table refuses it.
    void RefuseChangesOf(const std::string& name) {
        if (GetParam() == test::DbKind::SQLite) {
            other->Execute(
                "CREATE TRIGGER refuse_counter BEFORE UPDATE ON TAVOConfigOptions "
                "WHEN OLD.PropertyName = '" +
                name + "' BEGIN SELECT RAISE(ABORT, 'options are read only'); END");
            return;
        }
        other->Execute(
            "CREATE OR REPLACE FUNCTION refuse_counter() RETURNS trigger LANGUAGE plpgsql "
            "AS 'BEGIN RAISE EXCEPTION ''options are read only''; END'");
        other->Execute(
            "CREATE TRIGGER refuse_counter BEFORE UPDATE ON TAVOConfigOptions FOR EACH "
            "ROW WHEN (OLD.PropertyName = '" +
            name + "') EXECUTE FUNCTION refuse_counter()");
    }

    test::TempDir dir;
    std::shared_ptr<ado::Connection> other;
};

// Another program left text in the identifier counter: an Ident load that
// names new identifiers numbers them after the stored ones and writes the
// counter right. An options table that refuses the counter ends the load
// with what to check, and nothing is loaded.
TEST_P(ServerLoadFromTheMainWindow, AnIdentLoadGoesOnOverADamagedCounterAndSaysWhyItCannotStoreIt) {
    other->Execute("INSERT INTO TAVOIdent (IdentNumber, IdentName) VALUES (4, 'ACCOUNT')");
    other->Execute(
        "INSERT INTO TAVOConfigOptions (PropertyName, PropertyValue, PropertyDescription, "
        "PropertyType, Sequence) VALUES ('LastIdentNumber', 'bad', 'damaged', 1, 0)");
    const std::string first = dir.Write("ident.csv", "1001,1,JOB,payroll\r\n").string();
    LoadIdent(first, "FTavoCBSLoad-damaged-counter");
    EXPECT_EQ(host.msgBox->Prompts(), std::vector<std::string>{"1 records loaded."});
    EXPECT_EQ(Query("SELECT IdentNumber, IdentName FROM TAVOIdent"),
              (std::vector<std::string>{"4|ACCOUNT|", "5|JOB|"}));
    EXPECT_EQ(Query("SELECT PropertyValue FROM TAVOConfigOptions WHERE "
                    "PropertyName = 'LastIdentNumber'"),
              std::vector<std::string>{"5|"});

    host.msgBox->shown.clear();
    RefuseChangesOf("LastIdentNumber");
    const std::string second = dir.Write("user.csv", "1002,1,USER,alice\r\n").string();
    LoadIdent(second, "FTavoCBSLoad-counter-refused");
    ASSERT_EQ(host.msgBox->Prompts().size(), 1u);
    EXPECT_EQ(host.msgBox->Prompts()[0],
              "Error loading file: Err#5: The id counter LastIdentNumber cannot be stored in the "
              "table TAVOConfigOptions, so no new id was taken: check that the table exists and "
              "that the data source's user may change its rows, and that the database is not "
              "read-only. The database's own message is in the event log.\r\n\rFile "
              "Details:\r\nLine#1\r\nLine Text: '1002,1,USER,alice'");
    EXPECT_EQ(host.msgBox->shown[0].style, host::vbCritical);
    EXPECT_EQ(Query("SELECT IdentName FROM TAVOIdent"),
              (std::vector<std::string>{"ACCOUNT|", "JOB|"}));
    EXPECT_EQ(Query("SELECT COUNT(*) FROM TAVODetailIdent"), std::vector<std::string>{"1|"});
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ServerLoadFromTheMainWindow);

/// The server load window from the main window on PostgreSQL, whose every
/// connection reaches the server through a relay on the loopback address
/// (test::LoopbackRelay), as over a network.
class ServerLoadOverANetwork : public ServerLoadFromTheMainWindow {
  protected:
    std::string ConnectionExtra() const override {
        return ";Servername=127.0.0.1;Port=" + std::to_string(relay.Port());
    }
    void SetUp() override {
        ASSERT_GT(relay.Port(), 0);
        ServerLoadFromTheMainWindow::SetUp();
        if (IsSkipped()) return;
        conn->Execute("UPDATE TAVOConfig SET DBConnectionTimeout=" + std::to_string(kTimeout));
        path = (dir / "large.txt").string();
        test::WriteDetailFile(path, 1000, 2);  // flushed in batches of 500 rows
    }
    void TearDown() override { relay.Resume(); }

    /// Loads the detail file in the window the main window opens and runs
    /// `cut` once, as the window shows that half of the file is read.
    void LoadCutHalfWay(const std::function<void()>& cut, const char* shot) {
        test::WindowScript script;
        script.When("FTavoCBSLoad", [&](QWidget& window) {
            bool cutDone = false;
            host::SetYield(std::make_shared<test::ActAtEachYield>([&] {
                if (cutDone ||
                    Find<QLabel>(&window, "lblProgressPercent")->text().chopped(1).toInt() < 50)
                    return;
                cutDone = true;
                cut();
            }));
            Find<QRadioButton>(&window, "optFileType(2)")->click();
            Find<QLineEdit>(&window, "txtFileName")->setText(QString::fromStdString(path));
            Find<QPushButton>(&window, "btnLoad")->click();
            host::SetYield(host.yield);
            EXPECT_TRUE(cutDone) << "the load never read half of its file";
            test::SaveScreenshot({&window}, shot);
            Find<QPushButton>(&window, "btnCancel")->click();
        });
        main->controller.NodeClick("KEY_DATALOAD_TAVOCBS");
        EXPECT_EQ(script.Shown(), std::vector<std::string>{"FTavoCBSLoad"});
    }
    /// The one box of the load: "Error loading file: " and `sentence`, said
    /// once, without the driver's error number or its other records, then
    /// the line the load had reached.
    void ExpectTheSentenceAlone(const std::string& sentence) {
        const std::vector<std::string> prompts = host.msgBox->Prompts();
        ASSERT_EQ(prompts.size(), 1u) << ::testing::PrintToString(prompts);
        const std::string& box = prompts[0];
        EXPECT_EQ(box.rfind("Error loading file: ", 0), 0u) << box;
        EXPECT_EQ(box.find(sentence), box.rfind(sentence)) << "said once\n" << box;
        EXPECT_NE(box.find(sentence), std::string::npos) << box;
        for (const char* driver : {"Err#", "DB Error", "SAVEPOINT"})
            EXPECT_EQ(box.find(driver), std::string::npos) << driver << "\n" << box;
        EXPECT_NE(box.find("File Details:\r\nLine#"), std::string::npos) << box;
        EXPECT_NE(box.find(MAdoHelper::LostConnectionText()), std::string::npos)
            << "how to connect anew\n"
            << box;
        EXPECT_EQ(test::Rows(other, "SELECT COUNT(*) FROM TAVODetail"),
                  std::vector<std::string>{"0|"});
    }

    static constexpr long kTimeout = 4;
    test::LoopbackRelay relay{test::LoopbackRelay::TestServerSocket()};
    std::string path;
};

// The server ends the session half-way through a load (as a restart does):
// the box says that the connection was lost and how to connect anew, once,
// in place of the driver's words for it ("internal SAVEPOINT failed").
TEST_P(ServerLoadOverANetwork, ALoadCutByAnEndedSessionGivesTheLostConnectionsSentenceAlone) {
    const std::string pid = test::BackendPid(*conn);
    LoadCutHalfWay(
        [&] {
            EXPECT_TRUE(vb::CBool(other->Execute("SELECT pg_terminate_backend(" + pid + ", 10000)")
                                      ->Fields(0L)
                                      .Value()));
        },
        "FTavoCBSLoad-SessionEnded");
    ExpectTheSentenceAlone(MAdoHelper::LostConnectionText());
}

// The server stops answering half-way through a load (the relay stops, as a
// hung proxy does): the box gives the sentence that says so, once, and how
// to connect anew, without the driver's records after it.
TEST_P(ServerLoadOverANetwork, ALoadCutByASilentServerGivesItsSentenceAlone) {
    LoadCutHalfWay([&] { relay.Pause(); }, "FTavoCBSLoad-ServerSilent");
    relay.Resume();
    ExpectTheSentenceAlone(ado::AnswerWatch::UnansweredText(kTimeout, kTimeout));
}

INSTANTIATE_TEST_SUITE_P(Db, ServerLoadOverANetwork, testing::Values(test::DbKind::PostgreSQL),
                         test::DbKindParamName());

}  // namespace
}  // namespace tavo

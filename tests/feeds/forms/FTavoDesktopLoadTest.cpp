/*
 * Drives the desktop table load window against a small source database and checks its message
 * boxes, the rows that arrive and what a reopened window remembers. The fixture creates the target
 * tables and a source file with two clients before each test. A test queues its message box
 * answers first, acts on the window inside a callback, and counts rows once the window is gone.
 * One test swaps in its own yield handler to interrupt a load while it runs. The connection string
 * test at the end needs neither window nor database.
 */
#include "feeds/forms/CFTAVODesktopLoad.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "DesktopDatabase.h"
#include "FeedWindowTest.h"
#include "OdbcIni.h"
#include "UsageFixture.h"
#include "feeds/CTavoDesktopLoad.h"
#include "host/Host.h"
#include "host/Scripted.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/TempDir.h"

namespace tavo {
namespace {

using test::Find;

class DesktopLoadWindow : public test::FeedWindowTest {
  protected:
    DesktopLoadWindow() : FeedWindowTest("optTableType") {}
    void SetUp() override {
        test::FeedWindowTest::SetUp();
        // A skip in the base SetUp only returns from that function, so this one has to check for
        // it before it uses the connection.
        if (IsSkipped()) return;
        test::CreateTables(conn, settings,
                           {EAdminTable_Client, EAdminTable_ClientBudget, EAdminTable_ClientContact,
                            EAdminTable_ClientContactNumber});
        // Each test starts without a remembered database file.
        win::Registry::DeleteValue(win::Hive::CurrentUser,
                                   "SOFTWARE\\TAVO\\Admin\\FormSettings\\TAVODesktopLoad",
                                   "LastDesktopMDB");
        desktop = std::make_unique<test::DesktopDatabase>((dir / "desktop.mdb").string());
        // These two rows are the source of the "2 records loaded." text and of the count of 2 in
        // TAVOClient.
        desktop->Run(
            {"INSERT INTO Client (AccountCode, Rate, ClientDesc1) VALUES ('C1', "
             "'STANDARD', 'One')",
             "INSERT INTO Client (AccountCode, Rate, ClientDesc1) VALUES ('C2', "
             "'STANDARD', 'Two')"});
    }
    void TearDown() override {
        // Released before the base class tears down, the reverse of the order in SetUp. After a
        // skipped SetUp the pointer is still null and the reset does nothing.
        desktop.reset();
        test::FeedWindowTest::TearDown();
    }
    // Opens a new window on each call, so a second call in one test shows what was kept from the
    // first.
    void Show(const std::function<void(QWidget&)>& action) {
        ShowWindow<CFTAVODesktopLoad>("FTavoDesktopLoad", action);
    }
    QLineEdit* Box(QWidget& window, const char* name) { return Find<QLineEdit>(&window, name); }
    std::unique_ptr<test::DesktopDatabase> desktop;
};

// The answers are used in the order the boxes appear: Yes to the question before the load, then OK
// to the result, which is why the result is box 1.
TEST_P(DesktopLoadWindow, LoadsATableAndRemembersTheFileButNeverThePassword) {
    host.msgBox->Answer(host::vbYes);
    host.msgBox->Answer(host::vbOK);
    Show([&](QWidget& window) {
        EXPECT_EQ(window.windowTitle().toStdString(), "TAVO Desktop Table Load");
        EXPECT_EQ(Find<QRadioButton>(&window, "optTableType(0)")->text().toStdString(), "Client ");
        EXPECT_TRUE(Find<QRadioButton>(&window, "optTableType(0)")->isChecked());
        EXPECT_FALSE(Find<QWidget>(&window, "fraProgress")->isVisible());
        EXPECT_EQ(Box(window, "txtPassword")->echoMode(), QLineEdit::Password);
        EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        Box(window, "txtUserID")->setText("admin");
        // Typed so that the empty password box in the second window proves something: without it
        // the box would be empty anyway.
        Box(window, "txtPassword")->setText("secret");
        test::SaveScreenshot({&window}, "FTavoDesktopLoad");
        Load(window, 0, desktop->Path());
        EXPECT_EQ(host.msgBox->shown.at(1).prompt, "2 records loaded.");
        EXPECT_EQ(Find<QPushButton>(&window, "btnCancel")->text().toStdString(), "&Cancel");
    });
    EXPECT_EQ(Rows("TAVOClient"), 2);
    Show([&](QWidget& window) {
        EXPECT_EQ(Box(window, "txtFileName")->text().toStdString(), desktop->Path());
        EXPECT_EQ(Box(window, "txtPassword")->text().toStdString(), "");
    });
}

// Three boxes are expected: the question answered No, the cancel notice, and the blank name
// message. The second load raises no question of its own, so the name is checked before anything
// is asked.
TEST_P(DesktopLoadWindow, NoToTheQuestionOrABlankFileLoadsNothing) {
    host.msgBox->Answer(host::vbNo);
    host.msgBox->Answer(host::vbOK);
    host.msgBox->Answer(host::vbOK);
    Show([&](QWidget& window) {
        Load(window, 0, desktop->Path());
        // A name of spaces only counts as blank.
        Load(window, 1, "   ");
    });
    ASSERT_EQ(host.msgBox->shown.size(), 3u);
    EXPECT_EQ(host.msgBox->shown[1].prompt, "User cancelled loading.");
    EXPECT_EQ(host.msgBox->shown[1].style, host::vbInformation);
    EXPECT_EQ(host.msgBox->shown[2].prompt, "The data source name cannot be blank.");
    EXPECT_EQ(Rows("TAVOClient"), 0);
    EXPECT_EQ(Rows("TAVOLoadTracking"), 0);
    Show([&](QWidget& window) {
        // The first load stored its path although the question was answered No, and the blank name
        // after it did not replace that path.
        EXPECT_EQ(Box(window, "txtFileName")->text().toStdString(), desktop->Path())
            << "the blank name was not remembered";
    });
}

// Relies on SetUp having deleted LastDesktopMDB, since a remembered file would fill the box
// instead. The path comes from the DBQ line of the [TAVO] section.
TEST_P(DesktopLoadWindow, WithoutARememberedFileTheTAVODataSourceIsOffered) {
    test::OdbcIni odbc;
    odbc.WriteSystem("[TAVO]\nDriver=MDBTools\nDBQ=/data/tavo.mdb\n");
    odbc.WriteUser("");
    EXPECT_EQ(FTavoDesktopLoad::DataSourceDatabase(), "/data/tavo.mdb");
    Show([&](QWidget& window) {
        EXPECT_EQ(Box(window, "txtFileName")->text().toStdString(), "/data/tavo.mdb");
    });
    odbc.WriteSystem("");
    // This entry has no Driver line: DBQ alone is enough to give the path.
    odbc.WriteUser("[TAVO]\nDBQ=/home/me/mine.mdb\n");
    EXPECT_EQ(FTavoDesktopLoad::DataSourceDatabase(), "/home/me/mine.mdb") << "then the user's";
}

/// Runs `action` at the second yield (a click that arrives during a load).
class SecondYield : public host::IYield {
  public:
    explicit SecondYield(std::function<void()> action) : action_(std::move(action)) {}
    void Yield() override {
        // Tests for equality, so the action runs once however often the load yields: the counts 1,
        // 2, 3 fire only at 2. A yield raised from within the action counts as the third and
        // cannot start it again.
        if (++count_ == 2) action_();
    }

  private:
    std::function<void()> action_;
    int count_ = 0;
};

TEST_P(DesktopLoadWindow, ACloseRequestDuringALoadCancelsIt) {
    // The rows give the load work to do, so that it is still running at the second yield. If that
    // yield never came, `caption` would stay empty and its check would fail.
    for (int i = 0; i < 40; ++i)
        desktop->Run(
            {"INSERT INTO Summary (FromDate, ToDate, Period, AccountCode4, RateTable, "
             "RateCode) VALUES ('2005-03-01 00:00:00', '2005-03-31 00:00:00', 3, 'A', "
             "'T', 'CPU')"});
    // One answer is enough: this load asks nothing beforehand, and the only box is the cancel
    // notice.
    host.msgBox->Answer(host::vbOK);
    Show([&](QWidget& window) {
        std::string caption;
        host::SetYield(std::make_shared<SecondYield>([&] {
            window.close();  // the close request
            caption = Find<QPushButton>(&window, "btnCancel")->text().toStdString();
            test::SaveScreenshot({&window}, "FTavoDesktopLoad-loading");
            // A second load would raise a box of its own, and the count of one box below would
            // fail.
            Find<QPushButton>(&window, "btnLoad")->click();  // no second load
        }));
        Load(window, 2, desktop->Path());
        // Puts the scripted yield back before `caption` and `window`, which the handler holds by
        // reference, go out of scope.
        host::SetYield(host.yield);
        EXPECT_EQ(caption, "Canceling...");
        // The close request cancels the load but leaves the window open.
        EXPECT_TRUE(window.isVisible());
        EXPECT_EQ(Find<QPushButton>(&window, "btnCancel")->text().toStdString(), "&Cancel");
    });
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt, "User cancelled loading.");
    EXPECT_EQ(host.msgBox->shown[0].style, host::vbInformation);
    EXPECT_EQ(Rows("TAVOSummary"), 0);
    EXPECT_EQ(Rows("TAVOLoadTracking"), 0);
}

TEST(FTavoDesktopLoad, ConnectionStringsQuoteEveryValue) {
    // The user id and password are trimmed, but the path keeps its outer spaces and is put in
    // braces to preserve them.
    EXPECT_EQ(CTavoDesktopLoad::BuildConnectionString(" /d/a.mdb ", "  admin ", " pw "),
              "Provider=Microsoft.Jet.OLEDB.4.0;Data Source={ /d/a.mdb };User ID=admin;"
              "Password=pw");
    // The braces keep the ";Password=x.mdb" part inside the path value, so it is not read as a
    // pair of its own.
    EXPECT_EQ(CTavoDesktopLoad::BuildConnectionString("/d/a;Password=x.mdb", "", "pw"),
              "Provider=Microsoft.Jet.OLEDB.4.0;Data Source={/d/a;Password=x.mdb}")
        << "a password without a user id is left out; a ';' adds no pair";
    // Plain values stay without braces; the user id gets them for its ';'. An empty password adds
    // no Password pair.
    EXPECT_EQ(CTavoDesktopLoad::BuildConnectionString("/d/a.mdb", "u;x=1", ""),
              "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=/d/a.mdb;User ID={u;x=1}");
}

INSTANTIATE_TEST_SUITE_P(Db, DesktopLoadWindow, ::testing::Values(test::DbKind::SQLite),
                         test::DbKindParamName());

}  // namespace
}  // namespace tavo

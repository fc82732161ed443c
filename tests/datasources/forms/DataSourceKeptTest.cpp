// Two administrators of one account, each in a main window of his own
// process, on two data sources: a real data-source store and odbc.ini shared
// by both processes, real databases (the second on SQLite or PostgreSQL).
#include <QComboBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "../platform/ConfigTestSupport.h"
#include "../platform/OdbcIni.h"
#include "FMain.h"
#include "MainWindowSteps.h"
#include "OwnDatabase.h"
#include "ado/Connection.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "platform/CWebDSN.h"
#include "platform/MAdoHelper.h"
#include "shell/CMainEnvironment.h"
#include "testsupport/AdminFolder.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestChild.h"

namespace fs = std::filesystem;

namespace tavo {
namespace {

using test::DbKind;
using test::Find;

constexpr const char* ChildVariable = "TAVO_KEPT_DATASOURCE_CHILD";

// The other administrator: his own main window, opened on the account's
// default "Main", where he chooses "Second".
TEST(DataSourceKeptChild, AnotherAdministratorChoosesSecond) {
    if (std::getenv(ChildVariable) == nullptr)
        GTEST_SKIP() << "runs only as the other administrator of a two-process test";
    host::ScopedScriptedHost host;
    CMainEnvironment environment;
    FMain window(&environment);
    window.Load();
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_EQ(window.windowTitle().toStdString(), "Main - TAVO Administrator");
    test::ChooseDataSource(window, "Second");
    EXPECT_EQ(host.msgBox->Prompts(), std::vector<std::string>{});
    EXPECT_EQ(window.windowTitle().toStdString(), "Second - TAVO Administrator");
    EXPECT_TRUE(MAdoHelper::IsConnectionOpen(window.Controller().ConnectionMember()));
    window.hide();
}

/// "Main", the account's default, on an SQLite database, and "Second" on a
/// database of the test's product; each database stores an archive folder
/// of its own.
class DataSourceKeptTest : public testing::TestWithParam<DbKind> {
  protected:
    void SetUp() override {
        fs::copy(test::ShippedAdminFolder(), folder.path() / "Admin", fs::copy_options::recursive);
        inFolder = std::make_unique<test::InFolder>(folder.path() / "Admin");
        mainDb = std::make_unique<test::OwnDatabase>(DbKind::SQLite, folder.path());
        secondDb = std::make_unique<test::OwnDatabase>(GetParam(), folder.path());
        if (!secondDb->Available()) GTEST_SKIP() << secondDb->SkipReason();
        static int tests = 0;
        const std::string n = std::to_string(::getpid()) + "_" + std::to_string(++tests);
        mainDsn = "TavoKeptMain" + n;
        secondDsn = "TavoKeptSecond" + n;
        odbc.WriteUser("[" + mainDsn + "]\n" + mainDb->OdbcEntry() + "\n[" + secondDsn + "]\n" +
                       secondDb->OdbcEntry());
        mainDb->Initialise(mainDsn);
        secondDb->Initialise(secondDsn);
        StoreArchivePath(mainDb->ConnectionString(mainDsn), mainArchive);
        StoreArchivePath(secondDb->ConnectionString(secondDsn), secondArchive);
        ASSERT_TRUE(store.UpdateDataSource("Main", mainDsn, "", "", "", ""));
        ASSERT_TRUE(store.UpdateDataSource("Second", secondDsn, secondDb->user,
                                           secondDb->password, "", ""));
        store.SetDefaultAdminWebSiteUID("Main");
    }
    void TearDown() override {
        window.reset();
        secondDb.reset();
        mainDb.reset();
        inFolder.reset();
    }

    static void StoreArchivePath(const std::string& connectionString, const fs::path& path) {
        CConfigSettings settings;
        settings.SetConnectionString(connectionString);
        settings.Load();
        settings.SetArchivePath(path.string());
        ASSERT_EQ(settings.LastErrorMessage(), "");
        CConfigSettings check;
        check.SetConnectionString(connectionString);
        ASSERT_EQ(check.ArchivePath(), path.string());
    }

    FMain& Shown() { return test::ShowMainWindow(window, environment); }

    /// The archive folder Load Archiving shows, opened from the main window.
    std::string ArchiveFolderShown() {
        std::string shown = "<not shown>";
        test::WindowScript script;
        script.When("FLoadArchiving", [&](QWidget& archiving) {
            shown = Find<QPlainTextEdit>(&archiving, "txtArchiveArchivePath")
                        ->toPlainText()
                        .toStdString();
            Find<QPushButton>(&archiving, "btnOK")->click();
        });
        window->Controller().NodeClick("KEY_DATALOAD_ARCHIVING");
        EXPECT_EQ(script.Shown(), std::vector<std::string>{"FLoadArchiving"});
        return shown;
    }

    test::TempDir folder;
    std::unique_ptr<test::InFolder> inFolder;
    test::ScopedHives hives;
    test::OdbcIni odbc;
    std::unique_ptr<test::OwnDatabase> mainDb;
    std::unique_ptr<test::OwnDatabase> secondDb;
    std::string mainDsn;
    std::string secondDsn;
    fs::path mainArchive = folder.path() / "MainArchive";
    fs::path secondArchive = folder.path() / "SecondArchive";
    CWebDSN store;
    host::ScopedScriptedHost host;
    CMainEnvironment environment;
    std::unique_ptr<FMain> window;
};

// B, the same account in a second program, chooses "Second" while A works on
// "Main": A stays on "Main" with its connection, its windows and the
// configuration objects its runs make (the archive folder an archive run
// writes into), until A chooses "Second" himself.
TEST_P(DataSourceKeptTest, AnotherAdministratorsChoiceLeavesThisOneOnItsDataSource) {
    FMain& main = Shown();
    ASSERT_EQ(host.msgBox->Prompts(), std::vector<std::string>{});
    const auto connection = main.Controller().ConnectionMember();
    ASSERT_TRUE(MAdoHelper::IsConnectionOpen(connection));
    ASSERT_EQ(ArchiveFolderShown(), mainArchive.string());

    const pid_t other = test::StartTestChild("DataSourceKeptChild.AnotherAdministratorChoosesSecond",
                                             {std::string(ChildVariable) + "=1", test::SharedStores});
    ASSERT_GT(other, 0);
    int status = 0;
    ASSERT_EQ(waitpid(other, &status, 0), other);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other administrator failed";
    ASSERT_EQ(CWebDSN().StoredDefaultAdminWebSiteUID(), "Second");

    // Well past the time the configuration objects keep what they read.
    host.clock->Advance(1000);
    EXPECT_EQ(main.Controller().AdoConnection(), connection);
    EXPECT_EQ(main.Controller().DataSourceInUse(), "Main");
    EXPECT_EQ(ArchiveFolderShown(), mainArchive.string());
    // As an archive run asks it: the stored setting first.
    CConfigSettings run;
    EXPECT_EQ(run.ArchivePath(), mainArchive.string());
    EXPECT_EQ(run.DataSourceName(), mainDsn);
    EXPECT_EQ(host.msgBox->Prompts(), std::vector<std::string>{});
    EXPECT_EQ(Find<QComboBox>(&main, "cmbTAVODataSource")->currentText().toStdString(), "Main");
    EXPECT_EQ(main.windowTitle().toStdString(), "Main - TAVO Administrator");
    EXPECT_FALSE(test::SaveScreenshot({&main}, "datasource_kept_after_another_program_chose_" +
                                                   test::DbKindName(GetParam()))
                     .empty());

    test::ChooseDataSource(main, "Second");
    EXPECT_EQ(host.msgBox->Prompts(), std::vector<std::string>{});
    EXPECT_TRUE(MAdoHelper::IsConnectionOpen(main.Controller().ConnectionMember()));
    EXPECT_NE(main.Controller().ConnectionMember(), connection);
    EXPECT_EQ(main.windowTitle().toStdString(), "Second - TAVO Administrator");
    EXPECT_EQ(ArchiveFolderShown(), secondArchive.string());
    EXPECT_EQ(CConfigSettings().ArchivePath(), secondArchive.string());
    main.hide();
}

// Data Source Maintenance closed without a change keeps the connection in
// use: no new connection (the start-up steps run once per connection).
TEST_P(DataSourceKeptTest, MaintenanceClosedWithoutAChangeKeepsTheConnection) {
    FMain& main = Shown();
    ASSERT_EQ(host.msgBox->Prompts(), std::vector<std::string>{});
    const auto connection = main.Controller().ConnectionMember();
    ASSERT_TRUE(MAdoHelper::IsConnectionOpen(connection));

    test::WindowScript script;
    script.When("FWebDSNLstMaint",
                [&](QWidget& list) { Find<QPushButton>(&list, "btnOK")->click(); });
    main.Controller().NodeClick("KEY_MAINT_WEBDSN");
    EXPECT_EQ(script.Shown(), std::vector<std::string>{"FWebDSNLstMaint"});
    EXPECT_EQ(host.msgBox->Prompts(), std::vector<std::string>{});
    EXPECT_EQ(main.Controller().ConnectionMember(), connection);
    EXPECT_EQ(main.windowTitle().toStdString(), "Main - TAVO Administrator");
    main.hide();
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(DataSourceKeptTest);

}  // namespace
}  // namespace tavo

// The main window's data-source maintenance and selector over this machine's
// environment on SQLite and on PostgreSQL: a real data-source store, real
// odbc.ini entries, real databases, the real maintenance window and editor.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "../platform/ConfigTestSupport.h"
#include "../platform/OdbcIni.h"
#include "FMain.h"
#include "MainWindowSteps.h"
#include "OwnDatabase.h"
#include "ado/AnswerWatch.h"
#include "ado/Connection.h"
#include "host/Scripted.h"
#include "platform/CWebDSN.h"
#include "platform/MAdoHelper.h"
#include "shell/CMainController.h"
#include "shell/CMainEnvironment.h"
#include "testsupport/AdminFolder.h"
#include "testsupport/Database.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/LoopbackRelay.h"
#include "testsupport/SchemaTables.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestChild.h"
#include "utilities/forms/CKeyedList.h"

namespace fs = std::filesystem;

namespace tavo {
namespace {

using test::DbKind;
using test::Find;

constexpr const char* EntryChildVariable = "TAVO_RECONNECT_ENTRY_CHILD";

// Another program of the account stores a data source's entry: the id and
// the values come in the variable, "id|dsn|user|password".
TEST(DataSourceEntryChild, AnotherProgramStoresTheEntry) {
    const char* given = std::getenv(EntryChildVariable);
    if (given == nullptr) GTEST_SKIP() << "runs only as the other program of a two-process test";
    std::vector<std::string> parts;
    std::string rest = given;
    for (std::size_t bar; (bar = rest.find('|')) != std::string::npos; rest.erase(0, bar + 1))
        parts.push_back(rest.substr(0, bar));
    parts.push_back(rest);
    ASSERT_EQ(parts.size(), 4u) << given;
    CWebDSN store;
    ASSERT_TRUE(store.UpdateDataSource(parts[0], parts[1], parts[2], parts[3], "", ""))
        << store.LastErrorMessage();
}

/// The data source "CHARGEBACK" of the store, the administrator's default, on
/// the test's own database through the ODBC data source `mainDsn`, and
/// `brokenDsn`, an SQLite data source on a file in a folder that does not
/// exist, which the driver cannot open. The names are new in every test: the
/// driver manager may keep what it read of an odbc.ini for a while.
class DataSourceMaintenanceReconnectTest : public testing::TestWithParam<DbKind> {
  protected:
    void SetUp() override {
        fs::copy(test::ShippedAdminFolder(), folder.path() / "Admin", fs::copy_options::recursive);
        inFolder = std::make_unique<test::InFolder>(folder.path() / "Admin");
        db = std::make_unique<test::OwnDatabase>(GetParam(), folder.path());
        if (!db->Available()) GTEST_SKIP() << db->SkipReason();
        static int tests = 0;
        const std::string n = std::to_string(::getpid()) + "_" + std::to_string(++tests);
        mainDsn = "TavoMain" + n;
        brokenDsn = "TavoBroken" + n;
        movedDsn = "TavoMoved" + n;
        WriteOdbcEntries(db->OdbcEntry());
        ASSERT_TRUE(store.UpdateDataSource("CHARGEBACK", mainDsn, db->user, db->password, "", ""));
        store.SetDefaultAdminWebSiteUID("CHARGEBACK");
    }
    void TearDown() override {
        window.reset();
        db.reset();
        inFolder.reset();
    }

    /// Writes the user's odbc.ini anew, as another program of the account
    /// does, with `mainEntry` as the lines of `mainDsn` and `more` at the end.
    void WriteOdbcEntries(const std::string& mainEntry, const std::string& more = "") {
        odbc.WriteUser("[" + mainDsn + "]\n" + mainEntry + "\n[" + brokenDsn +
                       "]\nDriver=SQLite3\nDatabase=" + missing.string() + "\n[" + movedDsn +
                       "]\nDriver=SQLite3\nDatabase=" + moved.string() + "\n" + more);
    }
    /// The main window loaded and shown.
    FMain& Shown() { return test::ShowMainWindow(window, environment); }
    QTreeWidget& Tree() { return *Find<QTreeWidget>(window.get(), "tvwMenu"); }
    int Entries() {
        int count = 0;
        for (QTreeWidgetItemIterator it(&Tree()); *it != nullptr; ++it) ++count;
        return count;
    }
    /// A click on the tree's entry `key`.
    void Click(const std::string& key) {
        for (QTreeWidgetItemIterator it(&Tree()); *it != nullptr; ++it)
            if ((*it)->data(0, Qt::UserRole).toString().toStdString() == key) {
                emit Tree().itemClicked(*it, 0);
                return;
            }
        ADD_FAILURE() << "no tree entry " << key;
    }
    /// Chooses `id` in "Select TAVO Data Source" as a user does.
    void Choose(const std::string& id) { test::ChooseDataSource(*window, id); }
    std::vector<std::string> Prompts() const { return host.msgBox->Prompts(); }
    std::string Stored(const std::string& id) const {
        std::string dsn, user, password, params, prefix;
        CWebDSN().GetDSNEntry(id, dsn, user, password, params, prefix);
        return dsn + "|" + user + "|" + password;
    }
    /// Registers three loads in the database through a connection of its own.
    void RegisterThreeLoads() {
        ado::Connection loads;
        loads.Open(db->ConnectionString(mainDsn));
        for (int id = 1; id <= 3; ++id)
            loads.Execute(
                "INSERT INTO TAVOLoadTracking (LoadTrackingUID, LoadGroupUID, FileType, "
                "FileName, DateLoaded, StartDate, EndDate, SourceSystem, SourceFeed, "
                "TotalRecsLoaded) VALUES (" +
                std::to_string(id) +
                ",1,'Summary','/srv/feeds/a.txt','2026-02-02 04:05:06','2026-01-01 "
                "00:00:00','2026-01-31 00:00:00','SYS','FEED',1)");
        loads.Close();
    }
    /// What Load Tracking, opened from the tree, shows: its count line and rows.
    struct Listed {
        std::string count = "<not shown>";
        int rows = -1;
    };
    Listed OpenLoadTracking(const std::string& screenshot) {
        Listed listed;
        test::WindowScript script;
        script.When("FLoadTrackingMaint", [&](QWidget& tracking) {
            listed.count = Find<QLabel>(&tracking, "lblLoadCount")->text().toStdString();
            listed.rows = Find<CKeyedList>(&tracking, "lvwLoadTracking")->Count();
            EXPECT_FALSE(test::SaveScreenshot({window.get(), &tracking},
                                              screenshot + "_" + test::DbKindName(GetParam()))
                             .empty());
            Find<QPushButton>(&tracking, "btnOK")->click();
        });
        Click("KEY_DATALOAD_TRACKING");
        return listed;
    }
    /// Another program of the account stores the entry of the data source
    /// `id`, as its administrator edits it there.
    void StoreAsAnotherProgram(const std::string& id, const std::string& dsn,
                               const std::string& user, const std::string& password) {
        const pid_t other = test::StartTestChild(
            "DataSourceEntryChild.AnotherProgramStoresTheEntry",
            {std::string(EntryChildVariable) + "=" + id + "|" + dsn + "|" + user + "|" + password,
             test::SharedStores});
        ASSERT_GT(other, 0);
        int status = 0;
        ASSERT_EQ(waitpid(other, &status, 0), other);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other program failed";
    }
    /// The database is reached another way from now on, as after its owner
    /// moved it: on PostgreSQL the role has a new password; on SQLite a copy
    /// of its file lies in another folder, which the ODBC data source
    /// `movedDsn` names. The entry that reaches it so: "dsn|user|password".
    std::string MoveDatabase() {
        if (GetParam() == DbKind::PostgreSQL) {
            db->ChangePassword("moved-" + std::to_string(::getpid()));
            return mainDsn + "|" + db->user + "|" + db->password;
        }
        db->CopyTo(moved);
        return movedDsn + "||";
    }
    /// The main window shown on the initialised database with three loads
    /// registered, without a box.
    FMain& ShownOnThreeLoads() {
        db->Initialise(mainDsn);
        RegisterThreeLoads();
        FMain& main = Shown();
        EXPECT_EQ(Prompts(), std::vector<std::string>{});
        return main;
    }
    /// Chooses "CHARGEBACK" again, which connects anew without a box: the
    /// new connection.
    std::shared_ptr<ado::Connection> ChosenAgainOnANewConnection(
        const std::shared_ptr<ado::Connection>& before) {
        Choose("CHARGEBACK");
        EXPECT_EQ(Prompts(), std::vector<std::string>{});
        const auto after = window->Controller().ConnectionMember();
        EXPECT_NE(after, before) << "a new connection";
        EXPECT_TRUE(MAdoHelper::IsConnectionOpen(after));
        return after;
    }
    /// Load Tracking opened from the tree lists the three loads, without a
    /// box, on `connection`.
    void ListsTheThreeLoads(const std::string& screenshot,
                            const std::shared_ptr<ado::Connection>& connection) {
        const Listed listed = OpenLoadTracking(screenshot);
        EXPECT_EQ(Prompts(), std::vector<std::string>{});
        EXPECT_EQ(listed.count, "Matching Loads: 3");
        EXPECT_EQ(listed.rows, 3);
        EXPECT_EQ(window->Controller().ConnectionMember(), connection);
    }
    /// StoreAsAnotherProgram of "CHARGEBACK" with an entry "dsn|user|password".
    void StoreChargebackAsAnotherProgram(const std::string& entry) {
        const std::size_t a = entry.find('|'), b = entry.find('|', a + 1);
        StoreAsAnotherProgram("CHARGEBACK", entry.substr(0, a), entry.substr(a + 1, b - a - 1),
                              entry.substr(b + 1));
    }

    test::TempDir folder;
    std::unique_ptr<test::InFolder> inFolder;
    test::ScopedHives hives;
    test::OdbcIni odbc;
    std::unique_ptr<test::OwnDatabase> db;
    fs::path missing = folder.path() / "no such folder" / "tavo.db";
    fs::path moved = folder.path() / "moved" / "tavo.db";
    std::string mainDsn;
    std::string brokenDsn;
    std::string movedDsn;
    CWebDSN store;
    host::ScopedScriptedHost host;
    CMainEnvironment environment;
    std::unique_ptr<FMain> window;
};

// While on CHARGEBACK, Edit CHARGEBACK, give it a value it cannot be opened
// with (a wrong password on PostgreSQL, an ODBC data source whose file cannot
// be opened on SQLite), OK, Close: the box says so and that the change is not
// kept; CHARGEBACK stays in use on its connection, with its tree, and the
// store holds its values as they were.
TEST_P(DataSourceMaintenanceReconnectTest, AChangeThatCannotBeOpenedIsNotKept) {
    db->Initialise(mainDsn);
    FMain& main = Shown();
    ASSERT_EQ(Prompts(), std::vector<std::string>{});
    const auto connection = main.Controller().ConnectionMember();
    ASSERT_TRUE(MAdoHelper::IsConnectionOpen(connection));
    const int entries = Entries();
    ASSERT_GT(entries, 3);
    const std::string before = Stored("CHARGEBACK");
    const std::string wrong = "Wr0ng-" + std::to_string(::getpid());

    test::WindowScript script;
    script
        .When("FWebDSNLstMaint",
              [&](QWidget& list) {
                  ASSERT_TRUE(Find<CKeyedList>(&list, "lvwMain")->SelectKey("W#CHARGEBACK"));
                  Find<QPushButton>(&list, "btnEdit")->click();
                  Find<QPushButton>(&list, "btnOK")->click();
              })
        .When("FSelectDSN", [&](QWidget& editor) {
            if (GetParam() == DbKind::PostgreSQL)
                Find<QLineEdit>(&editor, "txtPassword")->setText(QString::fromStdString(wrong));
            else
                ASSERT_TRUE(Find<CKeyedList>(&editor, "lvwSystemDSN")
                                ->SelectKey(QString::fromStdString(brokenDsn)));
            Find<QPushButton>(&editor, "btnOK")->click();
        });
    Click("KEY_MAINT_WEBDSN");

    EXPECT_EQ(script.Shown(), (std::vector<std::string>{"FWebDSNLstMaint", "FSelectDSN"}));
    ASSERT_EQ(Prompts().size(), 1u);
    const std::string prompt = Prompts()[0];
    EXPECT_EQ(prompt.rfind("Unable to connect to database.\n\n", 0), 0u) << prompt;
    EXPECT_NE(prompt.find(GetParam() == DbKind::PostgreSQL ? "password authentication failed"
                                                           : missing.parent_path().string()),
              std::string::npos)
        << prompt;
    EXPECT_NE(prompt.find("The changes to the data source \"CHARGEBACK\" are not kept: it stays "
                          "in use as it was."),
              std::string::npos)
        << prompt;
    EXPECT_EQ(prompt.find(wrong), std::string::npos) << "the password is never shown";
    EXPECT_EQ(Stored("CHARGEBACK"), before);
    EXPECT_EQ(main.Controller().ConnectionMember(), connection);
    EXPECT_TRUE(MAdoHelper::IsConnectionOpen(connection));
    EXPECT_EQ(main.Controller().AdoConnection(), connection) << "no reconnection at the next read";
    EXPECT_EQ(Entries(), entries);
    EXPECT_EQ(main.windowTitle().toStdString(), "CHARGEBACK - TAVO Administrator");
    EXPECT_TRUE(Tree().isEnabled());
    EXPECT_FALSE(test::SaveScreenshot({&main}, "datasource_maintenance_change_not_kept_" +
                                                   test::DbKindName(GetParam()))
                     .empty());

    // A tree entry is usable: the connection gate lets it through.
    host.msgBox->shown.clear();
    Click("KEY_MENU_CHARGEBACK");
    EXPECT_TRUE(Prompts().empty()) << Prompts()[0];
    main.hide();
}

// After a start-up that could not connect (the database refused the login or
// its file was not there), choosing the same data source again tries it
// again: while it still fails the box says so and how to go on; once it can
// be opened the start-up steps run and the tree is built.
TEST_P(DataSourceMaintenanceReconnectTest, ChoosingTheDataSourceAgainAfterAFailedStartUpRetries) {
    const bool pg = GetParam() == DbKind::PostgreSQL;
    if (pg) {
        db->Initialise(mainDsn);
        db->AllowLogin(false);
    }
    FMain& main = Shown();
    ASSERT_EQ(Prompts().size(), 1u);
    EXPECT_EQ(Prompts()[0].rfind("Unable to make a connection to the database", 0), 0u)
        << Prompts()[0];
    // The first box already says how to go on.
    EXPECT_NE(Prompts()[0].find("(choosing \"CHARGEBACK\" again tries it again)"),
              std::string::npos)
        << Prompts()[0];
    EXPECT_FALSE(MAdoHelper::IsConnectionOpen(main.Controller().ConnectionMember()));
    EXPECT_EQ(Entries(), 0);

    Choose("CHARGEBACK");
    ASSERT_EQ(Prompts().size(), 2u);
    EXPECT_EQ(Prompts()[1].rfind("Unable to connect to database", 0), 0u) << Prompts()[1];
    EXPECT_NE(Prompts()[1].find("(choosing \"CHARGEBACK\" again tries it again)"),
              std::string::npos)
        << Prompts()[1];
    EXPECT_EQ(Entries(), 0);

    // The server lets the role in again; the database file is there now.
    if (pg)
        db->AllowLogin(true);
    else
        db->Initialise(mainDsn);
    Choose("CHARGEBACK");
    EXPECT_EQ(Prompts().size(), 2u) << Prompts().back();
    EXPECT_TRUE(MAdoHelper::IsConnectionOpen(main.Controller().ConnectionMember()));
    EXPECT_GT(Entries(), 3);
    EXPECT_EQ(main.windowTitle().toStdString(), "CHARGEBACK - TAVO Administrator");
    EXPECT_EQ(CWebDSN().DefaultAdminWebSiteUID(), "CHARGEBACK");
    EXPECT_FALSE(test::SaveScreenshot(
                     {&main}, "datasource_retry_after_failed_start_" + test::DbKindName(GetParam()))
                     .empty());
    main.hide();
}

// The ODBC entry of the data source named a port the server does not listen
// on (PostgreSQL) or a database file that is not there (SQLite), so the
// start-up could not connect. Another program corrects the entry in
// odbc.ini, and at once the administrator chooses the data source again: it
// connects with the entry as the file holds it now, not as it was read
// before.
TEST_P(DataSourceMaintenanceReconnectTest, ChoosingTheDataSourceAgainReadsTheCorrectedOdbcEntry) {
    const bool pg = GetParam() == DbKind::PostgreSQL;
    // The entry as it reaches the database, and with its port or file wrong.
    const std::string right = db->OdbcEntry();
    const std::string key = pg ? "Port=" : "Database=";
    const std::size_t at = right.find(key);
    ASSERT_NE(at, std::string::npos) << right;
    const std::string wrong = right.substr(0, at) + key + (pg ? "5433" : missing.string()) +
                              right.substr(right.find('\n', at));
    // The database is made through an ODBC data source of its own: nothing
    // of this process has read the entry of `mainDsn` before the start-up.
    const std::string setupDsn = mainDsn + "Setup";
    WriteOdbcEntries(wrong, "[" + setupDsn + "]\n" + right);
    db->Initialise(setupDsn);
    FMain& main = Shown();
    ASSERT_EQ(Prompts().size(), 1u);
    EXPECT_EQ(Prompts()[0].rfind("Unable to make a connection to the database", 0), 0u)
        << Prompts()[0];
    EXPECT_FALSE(MAdoHelper::IsConnectionOpen(main.Controller().ConnectionMember()));
    EXPECT_EQ(Entries(), 0);

    WriteOdbcEntries(right);
    Choose("CHARGEBACK");
    EXPECT_EQ(Prompts().size(), 1u) << Prompts().back();
    EXPECT_TRUE(MAdoHelper::IsConnectionOpen(main.Controller().ConnectionMember()));
    EXPECT_GT(Entries(), 3);
    EXPECT_EQ(main.windowTitle().toStdString(), "CHARGEBACK - TAVO Administrator");
    EXPECT_FALSE(test::SaveScreenshot(
                     {&main}, "datasource_corrected_odbc_entry_" + test::DbKindName(GetParam()))
                     .empty());
    main.hide();
}

// Under the open main window the database ends the administrator's
// connections (PostgreSQL: the server ends their sessions, as at a restart;
// SQLite: the database file is removed). Load Tracking, or the tree when it
// knows, says that the connection to the database was lost and how to
// connect anew, and lists no empty registry; choosing the data source again
// connects anew, and Load Tracking lists the loads again.
TEST_P(DataSourceMaintenanceReconnectTest, ChoosingTheDataSourceAgainBringsALostConnectionBack) {
    const bool pg = GetParam() == DbKind::PostgreSQL;
    db->Initialise(mainDsn);
    RegisterThreeLoads();
    FMain& main = Shown();
    ASSERT_EQ(Prompts(), std::vector<std::string>{});
    const auto before = main.Controller().ConnectionMember();
    const int entries = Entries();
    const std::string lost =
        "The connection to the database was lost. Choose the data source again under \"Select "
        "TAVO Data Source\" to connect anew.";
    const std::string gate = std::string(CMainController::GateText) + "\n\n" + lost;

    struct Listed {
        std::string count;
        int rows = -1;
    } listed;
    const auto readList = [&](const std::string& screenshot) {
        return [&, screenshot](QWidget& tracking) {
            listed.count = Find<QLabel>(&tracking, "lblLoadCount")->text().toStdString();
            listed.rows = Find<CKeyedList>(&tracking, "lvwLoadTracking")->Count();
            EXPECT_FALSE(test::SaveScreenshot({&main, &tracking},
                                              screenshot + "_" + test::DbKindName(GetParam()))
                             .empty());
            Find<QPushButton>(&tracking, "btnOK")->click();
        };
    };

    db->EndConnections();
    {
        test::WindowScript script;
        if (pg) script.When("FLoadTrackingMaint", readList("load_tracking_connection_lost"));
        Click("KEY_DATALOAD_TRACKING");
        ASSERT_EQ(Prompts().size(), 1u);
        if (pg) {
            // Nothing knew of the end before the window reached the database;
            // its first read is the list of folders it filters by.
            EXPECT_EQ(script.Shown(), std::vector<std::string>{"FLoadTrackingMaint"});
            EXPECT_EQ(Prompts()[0].rfind("Unable to retrieve source file locations: ", 0), 0u)
                << Prompts()[0];
            EXPECT_NE(Prompts()[0].find("\n\n" + lost), std::string::npos) << Prompts()[0];
            EXPECT_EQ(listed.rows, 0);
            EXPECT_EQ(listed.count, "Matching Loads: not known") << "no empty registry shown";
        } else {
            // The tree knows that the file is gone before any window opens.
            EXPECT_EQ(script.Shown(), std::vector<std::string>{});
            EXPECT_EQ(Prompts()[0], gate);
        }
    }
    // From now on the tree says so at once.
    host.msgBox->shown.clear();
    Click("KEY_DATALOAD_TRACKING");
    EXPECT_EQ(Prompts(), std::vector<std::string>{gate});
    EXPECT_FALSE(
        test::SaveScreenshot({&main}, "main_connection_lost_" + test::DbKindName(GetParam()))
            .empty());
    EXPECT_EQ(Entries(), entries);
    // Data Source Maintenance still names it as the one in use.
    EXPECT_EQ(main.Controller().DataSourceInUse(), "CHARGEBACK");

    host.msgBox->shown.clear();
    db->PutBack();
    Choose("CHARGEBACK");
    EXPECT_EQ(Prompts(), std::vector<std::string>{});
    const auto after = main.Controller().ConnectionMember();
    EXPECT_NE(after, before) << "a new connection";
    EXPECT_TRUE(MAdoHelper::IsConnectionOpen(after));
    EXPECT_EQ(Entries(), entries);
    EXPECT_EQ(main.windowTitle().toStdString(), "CHARGEBACK - TAVO Administrator");
    EXPECT_EQ(CWebDSN().DefaultAdminWebSiteUID(), "CHARGEBACK");

    test::WindowScript script;
    script.When("FLoadTrackingMaint", readList("load_tracking_connection_back"));
    Click("KEY_DATALOAD_TRACKING");
    EXPECT_EQ(script.Shown(), std::vector<std::string>{"FLoadTrackingMaint"});
    EXPECT_EQ(Prompts(), std::vector<std::string>{});
    EXPECT_EQ(listed.count, "Matching Loads: 3");
    EXPECT_EQ(listed.rows, 3);
    main.hide();
}

// The database ends the administrator's connections under the open main
// window (PostgreSQL: the server ends their sessions; SQLite: the file is
// removed, then put back), and before any window reaches the database the
// administrator chooses the data source in use again: it finds out that its
// connection is gone and connects anew, and the first window works.
TEST_P(DataSourceMaintenanceReconnectTest, ChoosingTheDataSourceAgainBeforeAnyWindowConnectsAnew) {
    FMain& main = ShownOnThreeLoads();
    const auto before = main.Controller().ConnectionMember();
    const int entries = Entries();

    db->EndConnections();
    db->PutBack();
    const auto after = ChosenAgainOnANewConnection(before);
    EXPECT_EQ(Entries(), entries);
    EXPECT_EQ(main.windowTitle().toStdString(), "CHARGEBACK - TAVO Administrator");
    ListsTheThreeLoads("load_tracking_after_choosing_again_first", after);

    // Chosen again while its connection works: nothing happens.
    Choose("CHARGEBACK");
    EXPECT_EQ(Prompts(), std::vector<std::string>{});
    EXPECT_EQ(main.Controller().ConnectionMember(), after);
    main.hide();
}

// The connection is lost, and meanwhile another program of the account
// corrects the data source's entry, as the database is now reached another
// way (PostgreSQL: a new password; SQLite: another ODBC data source on the
// moved file). Choosing the data source again connects with the entry as
// stored now.
TEST_P(DataSourceMaintenanceReconnectTest, ChoosingTheDataSourceAgainTakesTheEntryAsStoredNow) {
    FMain& main = ShownOnThreeLoads();
    const auto before = main.Controller().ConnectionMember();

    db->EndConnections();
    const std::string entry = MoveDatabase();
    StoreChargebackAsAnotherProgram(entry);
    const auto after = ChosenAgainOnANewConnection(before);
    EXPECT_EQ(main.Controller().ConnectionInfo().dataSourceName, entry.substr(0, entry.find('|')));
    ListsTheThreeLoads("load_tracking_after_entry_changed_elsewhere", after);
    main.hide();
}

// While its connection works, another program of the account changes the
// entry of the data source in use. Choosing it again takes the entry as
// stored now: values that cannot be opened are said and the connection
// already open stays in use as it was opened (the next window does not
// reconnect); values that can be opened are connected anew.
TEST_P(DataSourceMaintenanceReconnectTest, ChoosingTheDataSourceInUseAgainTakesAChangedEntry) {
    FMain& main = ShownOnThreeLoads();
    const auto before = main.Controller().ConnectionMember();
    const int entries = Entries();

    StoreAsAnotherProgram("CHARGEBACK", brokenDsn, "", "");
    Choose("CHARGEBACK");
    ASSERT_EQ(Prompts().size(), 1u);
    EXPECT_EQ(Prompts()[0].rfind("Unable to connect to database.\n\n", 0), 0u) << Prompts()[0];
    EXPECT_NE(Prompts()[0].find(missing.parent_path().string()), std::string::npos) << Prompts()[0];
    EXPECT_NE(Prompts()[0].find("The data source \"CHARGEBACK\" stays in use on the connection "
                                "already open."),
              std::string::npos)
        << Prompts()[0];
    EXPECT_EQ(main.Controller().ConnectionMember(), before);
    EXPECT_TRUE(MAdoHelper::IsConnectionOpen(before));
    EXPECT_EQ(Entries(), entries);
    host.msgBox->shown.clear();
    // No reconnection with the refused entry.
    ListsTheThreeLoads("load_tracking_after_changed_entry_refused", before);

    const std::string entry = MoveDatabase();
    StoreChargebackAsAnotherProgram(entry);
    const auto after = ChosenAgainOnANewConnection(before);
    EXPECT_EQ(main.Controller().ConnectionInfo().dataSourceName, entry.substr(0, entry.find('|')));
    EXPECT_EQ(Entries(), entries);
    ListsTheThreeLoads("load_tracking_after_changed_entry_taken", after);
    main.hide();
}

// Another program of the account changes the entry of the data source in
// use; then the administrator chooses another data source, which cannot be
// opened. The one in use stays in use as it was opened: the next window
// works on its connection, without trying the changed entry.
TEST_P(DataSourceMaintenanceReconnectTest, AChoiceNotTakenKeepsTheDataSourceInUseAsItWasOpened) {
    ASSERT_TRUE(store.UpdateDataSource("BROKEN", brokenDsn, "", "", "", ""));
    FMain& main = ShownOnThreeLoads();
    const auto before = main.Controller().ConnectionMember();

    StoreAsAnotherProgram("CHARGEBACK", brokenDsn, "", "");
    Choose("BROKEN");
    ASSERT_EQ(Prompts().size(), 1u);
    EXPECT_NE(Prompts()[0].find("\"BROKEN\" is not used: the data source \"CHARGEBACK\" stays in "
                                "use."),
              std::string::npos)
        << Prompts()[0];
    EXPECT_EQ(main.Controller().ConnectionMember(), before);
    host.msgBox->shown.clear();
    ListsTheThreeLoads("load_tracking_after_choice_not_taken", before);
    EXPECT_EQ(main.windowTitle().toStdString(), "CHARGEBACK - TAVO Administrator");
    main.hide();
}

INSTANTIATE_TEST_SUITE_P(Db, DataSourceMaintenanceReconnectTest,
                         testing::Values(DbKind::SQLite, DbKind::PostgreSQL),
                         test::DbKindParamName());

/// The data source CHARGEBACK reaches the PostgreSQL server over the network,
/// through a relay on the loopback address, with a command time-out of five
/// seconds stored in its database (Configuration's "Connection Timeout").
class UnansweredDataSourceTest : public DataSourceMaintenanceReconnectTest {
  protected:
    static constexpr long kTimeout = 5;
    void SetUp() override {
        DataSourceMaintenanceReconnectTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_GT(relay.Port(), 0);
        WriteOdbcEntries("Driver=PostgreSQL ANSI\nServername=127.0.0.1\nPort=" +
                         std::to_string(relay.Port()) + "\nDatabase=" + db->Name() + "\n");
        db->Initialise(mainDsn);
        RegisterThreeLoads();
        ado::Connection stored;
        stored.Open(db->ConnectionString(mainDsn));
        stored.Execute("UPDATE TAVOConfig SET DBConnectionTimeout=" + std::to_string(kTimeout));
        stored.Close();
    }
    void TearDown() override {
        relay.Resume();
        DataSourceMaintenanceReconnectTest::TearDown();
    }

    test::LoopbackRelay relay{test::LoopbackRelay::TestServerSocket()};
};

// The relay stops forwarding (it takes the bytes, nothing comes back, as on a
// hung server host) under the open main window. Clients, opened from the
// tree, waits no longer than the time-out and a short margin: no list opens,
// and the box says that the server did not answer, then how to connect anew.
// Once the relay forwards again, choosing the data source again connects
// anew and the windows read the database.
TEST_P(UnansweredDataSourceTest, AWindowOfAServerThatStopsAnsweringSaysSoAfterTheTimeout) {
    FMain& main = Shown();
    ASSERT_EQ(Prompts(), std::vector<std::string>{});
    const auto before = main.Controller().ConnectionMember();
    ASSERT_EQ(before->CommandTimeout(), kTimeout);
    const long bound = kTimeout + ado::AnswerWatch::kMarginSeconds;

    relay.Pause();
    const auto start = std::chrono::steady_clock::now();
    {
        test::WindowScript script;  // a list that could not be read is not shown
        Click("KEY_MAINT_CLIENT");
        EXPECT_EQ(script.Shown(), std::vector<std::string>{});
    }
    const double waited =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(waited, bound - 0.5) << "the window waits for the time-out and the margin";
    // A second wait would last another 10 seconds.
    EXPECT_LT(waited, 2 * bound - 1.0) << "one wait";
    ASSERT_EQ(Prompts().size(), 1u);
    const std::string prompt = Prompts()[0];
    EXPECT_EQ(prompt.rfind("Unable to load client list: ", 0), 0u) << prompt;
    EXPECT_NE(prompt.find("The database server did not answer within 10 seconds (the time-out of "
                          "5 seconds and 5 more)."),
              std::string::npos)
        << prompt;
    EXPECT_NE(prompt.find("\n\nThe connection to the database was lost. Choose the data source "
                          "again under \"Select TAVO Data Source\" to connect anew."),
              std::string::npos)
        << prompt;
    EXPECT_FALSE(
        test::SaveScreenshot({&main}, "main_server_not_answering_" + test::DbKindName(GetParam()))
            .empty());

    relay.Resume();
    host.msgBox->shown.clear();
    const auto after = ChosenAgainOnANewConnection(before);
    ListsTheThreeLoads("load_tracking_server_answers_again", after);
    main.hide();
}

INSTANTIATE_TEST_SUITE_P(Db, UnansweredDataSourceTest, testing::Values(DbKind::PostgreSQL),
                         test::DbKindParamName());

}  // namespace
}  // namespace tavo

// The database windows of System Administration opened through the main
// window while the database does not answer their reads: on SQLite another
// program's exclusive lock, on PostgreSQL a session the server ended. None
// shows a table, column or object it could not look up as missing: a window
// whose first read fails is not shown, a refresh that cannot read says why,
// a drop that cannot look its object up is no drop, and an upgrade whose
// check of the login's authority fails is no upgrade.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "UnreadWindowTest.h"
#include "WindowOpeners.h"
#include "ado/Recordset.h"
#include "platform/EAdminTables.h"
#include "schema/CTableManager.h"
#include "testsupport/CurrentFolder.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/SchemaTables.h"
#include "testsupport/TempDir.h"
#include "tools/CTableManagerRows.h"
#include "tools/MAdminWarning.h"
#include "vb/Variant.h"

namespace tavo {
namespace {

using test::Find;
using Texts = std::vector<std::string>;

constexpr const char* kTablesNotRead = "Unable to retrieve table information: ";
constexpr const char* kProfileNotRead = "Unable to retrieve database information: ";
constexpr const char* kObjectsNotRead = "Error#: ";

/// A window of the "Database" branch: its navigation key, its window and
/// the start of the box that says why it could not read.
struct DatabaseWindow {
    const char* key;
    const char* window;
    const char* failure;
};

/// The tools windows registered on the main window over a database holding
/// the client table, with a definitions folder (current folder) whose one
/// table definition is ObjA.
class UnreadToolsWindows : public test::UnreadWindowTest {
  protected:
    void SetUp() override {
        UnreadWindowTest::SetUp();
        if (IsSkipped()) return;
        AddToolsWindows(main->controller.RegisteredWindows());
        AddInspectionWindows(main->controller.RegisteredWindows());
        test::CreateTables(conn, settings, {EAdminTable_Client, EAdminTable_Config});
        std::filesystem::create_directories(dir.path() / "DBObjects" / "Standard");
        std::filesystem::create_directories(dir.path() / "DBObjects" / "Custom");
        dir.Write("DBObjects/Standard/TAVOTbl_ObjA.xml", ObjADefinition());
        conn->Execute("CREATE TABLE ObjA (A INTEGER)");
        host.msgBox->shown.clear();
    }

    static std::string ObjADefinition() {
        std::string lists;
        for (const char* id : {"SQLITE", "POSTGRESQL"}) {
            lists += std::string("<CreateStatements Id=\"") + id +
                     "\"><Statement>CREATE TABLE ObjA (A INTEGER)</Statement></CreateStatements>";
            lists += std::string("<DropStatements Id=\"") + id +
                     "\"><Statement>DROP TABLE ObjA</Statement></DropStatements>";
        }
        return "<TAVODbObject ObjectType=\"TABLE\"><Name>ObjA</Name><Description>A table"
               "</Description><Version VersionNumber=\"004.100\"/>" +
               lists + "</TAVODbObject>";
    }

    /// The database stops answering (see FailingReads). A server that
    /// restarts ends every session: on PostgreSQL the configuration
    /// object's own connection, on which the catalog lookups run, ends too.
    std::unique_ptr<test::FailingReads> FailAllReads() {
        auto reads = FailReads({"TAVOClient"});
        if (reads->Ended()) {
            const auto lookups = settings->DBInfo()->AdoConnectionRef();
            if (lookups && lookups != conn) test::EndConnection(main->env.Database(), *lookups);
        }
        return reads;
    }

    /// Opens the window of `entry` while the database does not answer:
    /// the window is not shown, and one box says why.
    void ExpectNotShown(const DatabaseWindow& entry) {
        auto reads = FailAllReads();
        test::WindowScript script;
        main->controller.NodeClick(entry.key);
        reads->Release();
        EXPECT_EQ(script.Shown(), Texts{}) << entry.window;
        ExpectReadFailureBox(entry.failure, reads->Ended());
    }

    /// Column `column` of a window's list before and after a refresh.
    struct Refreshed {
        Texts before{"not shown"};
        Texts after{"not shown"};
    };
    /// Opens the window of `entry`, notes its list `listName`, makes the
    /// database stop answering and runs `refresh`: the list is noted again,
    /// and one box says why (in `entry.failure`).
    Refreshed RefreshWhileUnread(const DatabaseWindow& entry, const char* listName, int column,
                                 const std::function<void(QWidget&)>& refresh) {
        Refreshed list;
        std::unique_ptr<test::FailingReads> reads;
        test::WindowScript script;
        script.When(entry.window, [&](QWidget& window) {
            auto* shown = Find<QTreeWidget>(&window, listName);
            list.before = Column(*shown, column);
            host.msgBox->shown.clear();
            reads = FailAllReads();
            refresh(window);
            list.after = Column(*shown, column);
            test::SaveScreenshot({&window}, std::string(entry.window) + "Unread-" +
                                                test::DbKindName(GetParam()));
            reads->Release();
            window.hide();
        });
        main->controller.NodeClick(entry.key);
        EXPECT_EQ(script.Shown(), Texts{entry.window});
        if (reads) ExpectReadFailureBox(entry.failure, reads->Ended());
        return list;
    }

    /// The texts of column `column` of the top-level rows of `list`.
    static Texts Column(QTreeWidget& list, int column) {
        Texts texts;
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            texts.push_back(list.topLevelItem(i)->text(column).toStdString());
        return texts;
    }

    /// Whether the stored ObjA is still there, read on a connection of the
    /// test's own.
    bool ObjAStored() {
        auto reader = Reader();
        try {
            reader->Execute("SELECT A FROM ObjA");
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }

    test::TempDir dir;
    test::CurrentFolder folder{dir.path()};
};

TEST_P(UnreadToolsWindows, TheTableManagerIsNotShownOverTablesItCouldNotLookUp) {
    ExpectNotShown({"KEY_MAINT_DBTABLES", "FDBTableManager", kTablesNotRead});
}

TEST_P(UnreadToolsWindows, TheProfilerIsNotShownOverACatalogItCouldNotRead) {
    ExpectNotShown({"KEY_DATABASE_PROFILER", "FDatabaseProfiler", kProfileNotRead});
}

TEST_P(UnreadToolsWindows, TheUpgradeWindowIsNotShownOverAVersionItCouldNotRead) {
    ExpectNotShown({"KEY_MAINT_DBUPGRADE", "FDBUpgrade", "Err#"});
}

TEST_P(UnreadToolsWindows, TheObjectsManagerIsNotShownOverObjectsItCouldNotLookUp) {
    ExpectNotShown({"KEY_MAINT_DBOBJECTS", "FDBObjectsMaint", kObjectsNotRead});
}

// Refresh after the database stopped answering: no table shows "No" (as
// if missing), and the box says why.
TEST_P(UnreadToolsWindows, TheTableManagersRefreshShowsNoTableAsMissing) {
    const Refreshed list = RefreshWhileUnread(
        {"KEY_MAINT_DBTABLES", "FDBTableManager", kTablesNotRead}, "lvwMain", 1,
        [](QWidget& window) { Find<QAction>(&window, "mnuViewRefresh")->trigger(); });
    const auto& rows = CTableManagerRows::Rows();
    ASSERT_EQ(list.before.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(list.before[i],
                  rows[i].id == EAdminTable_Client || rows[i].id == EAdminTable_Config ? "Yes"
                                                                                        : "No")
            << rows[i].name;
    EXPECT_EQ(list.after, Texts(rows.size(), "")) << "a table not looked up shows neither Yes nor No";
}

// Refresh after the database stopped answering keeps the tree it built,
// rather than "Tables (0)" and "No information available.".
TEST_P(UnreadToolsWindows, TheProfilersRefreshKeepsTheTreeItBuilt) {
    const Refreshed tree = RefreshWhileUnread(
        {"KEY_DATABASE_PROFILER", "FDatabaseProfiler", kProfileNotRead}, "tvwDbInfo", 0,
        [](QWidget& window) { Find<QPushButton>(&window, "btnRefresh")->click(); });
    ASSERT_EQ(tree.before.size(), 2u);
    EXPECT_EQ(tree.before[1], "Tables (2)");
    EXPECT_EQ(tree.after, tree.before);
}

// A drop whose object cannot be looked up is not counted as dropped: it
// fails with the reason, and the table stays.
TEST_P(UnreadToolsWindows, ADropThatCannotLookTheObjectUpIsNoDrop) {
    std::unique_ptr<test::FailingReads> reads;
    Texts shown{"not shown"};
    test::WindowScript script;
    script.When("FDBObjectsMaint", [&](QWidget& window) {
        auto* list = Find<QTreeWidget>(&window, "lvwMain");
        shown = Column(*list, 3);
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            list->topLevelItem(i)->setCheckState(0, Qt::Checked);
        host.msgBox->shown.clear();
        host.msgBox->answers.push_back(host::vbNo);
        reads = FailAllReads();
        Find<QPushButton>(&window, "btnDrop")->click();
        reads->Release();
        window.hide();
    });
    main->controller.NodeClick("KEY_MAINT_DBOBJECTS");
    ASSERT_EQ(script.Shown(), Texts{"FDBObjectsMaint"});
    EXPECT_EQ(shown, Texts{"Yes"});
    const Texts prompts = host.msgBox->Prompts();
    ASSERT_EQ(prompts.size(), 1u) << ::testing::PrintToString(prompts);
    EXPECT_EQ(prompts[0].rfind("Error dropping database object 'ObjA': ", 0), 0u) << prompts[0];
    EXPECT_EQ(prompts[0].find("database object dropped"), std::string::npos) << prompts[0];
    EXPECT_TRUE(ObjAStored());
}

// The stored-procedure runner reads the catalog's procedures; SQLite has
// none, and its driver answers without reading the database.
TEST_P(UnreadToolsWindows, TheProcedureRunnerIsNotShownOverAListItCouldNotRead) {
    if (GetParam() == test::DbKind::SQLite) GTEST_SKIP() << "SQLite has no stored procedures";
    ExpectNotShown({"KEY_MAINT_DBSPEXEC", "FDBSPExec", "Error#"});
}

// Refresh after the session ended keeps the procedures listed and the
// selected one's parameter rows, rather than an empty list.
TEST_P(UnreadToolsWindows, TheProcedureRunnersRefreshKeepsTheListItRead) {
    if (GetParam() == test::DbKind::SQLite) GTEST_SKIP() << "SQLite has no stored procedures";
    conn->Execute(
        "CREATE FUNCTION tavo_unread_sum(a integer, b integer) RETURNS integer AS "
        "'SELECT a + b' LANGUAGE SQL");
    std::unique_ptr<test::FailingReads> reads;
    Texts before{"not shown"};
    Texts after{"not shown"};
    int rowsAfter = -1;
    test::WindowScript script;
    script.When("FDBSPExec", [&](QWidget& window) {
        auto* list = Find<QTreeWidget>(&window, "lvwSPList");
        auto found = list->findItems("tavo_unread_sum", Qt::MatchExactly, 0);
        if (found.size() == 1) list->setCurrentItem(found.front());
        before = Column(*list, 0);
        host.msgBox->shown.clear();
        reads = FailAllReads();
        Find<QAction>(&window, "mnuViewRefresh")->trigger();
        after = Column(*list, 0);
        rowsAfter = Find<QTableWidget>(&window, "flxParams")->rowCount();
        window.hide();
    });
    main->controller.NodeClick("KEY_MAINT_DBSPEXEC");
    ASSERT_EQ(script.Shown(), Texts{"FDBSPExec"});
    EXPECT_NE(std::find(before.begin(), before.end(), "tavo_unread_sum"), before.end());
    EXPECT_EQ(after, before);
    EXPECT_EQ(rowsAfter, 2) << "the selected procedure keeps its parameter rows";
    ExpectReadFailureBox("Error#", reads->Ended());
}

// Upgrade after the session ended: the check whether the login may
// administer the database cannot be made, so the box says why and how to
// connect anew, without asking whether to go on as a login that may not,
// and nothing is upgraded.
TEST_P(UnreadToolsWindows, AnUpgradeWhoseAuthorityCheckFailsSaysWhyAndUpgradesNothing) {
    if (GetParam() == test::DbKind::SQLite)
        GTEST_SKIP() << "the SQLite dialect asks the database nothing for its check";
    conn->Execute("UPDATE TAVOConfig SET DatabaseVersion='004.100'");
    std::string step;
    for (const char* id : {"SQLITE", "POSTGRESQL"})
        step += std::string("<CreateStatements Id=\"") + id +
                "\"><Statement>CREATE TABLE UpgA (A INTEGER)</Statement></CreateStatements>";
    dir.Write("DBObjects/Standard/TAVOUpg_1.xml",
              "<TAVODbObject ObjectType=\"DBUPGRADE\"><Name>Upgrade to 004.200</Name><Version "
              "VersionNumber=\"004.200\"/>" +
                  step + "</TAVODbObject>");
    bool upgradable = false;
    std::vector<host::ScriptedMessageBox::Shown> boxes;
    test::WindowScript script;
    script.When("FDBUpgrade", [&](QWidget& window) {
        auto* upgrade = Find<QPushButton>(&window, "btnUpgradeDatabase");
        upgradable = upgrade->isEnabled();
        host.msgBox->shown.clear();
        auto reads = FailAllReads();
        host.msgBox->answers = {host::vbYes, host::vbYes};
        upgrade->click();
        boxes = host.msgBox->shown;
        test::SaveScreenshot({&window},
                             "FDBUpgradeAuthorityUnchecked-" + test::DbKindName(GetParam()));
        Find<QPushButton>(&window, "btnClose")->click();
    });
    main->controller.NodeClick("KEY_MAINT_DBUPGRADE");
    ASSERT_EQ(script.Shown(), Texts{"FDBUpgrade"});
    ASSERT_TRUE(upgradable) << "the upgrade to 004.200 is pending";

    std::string all;
    for (const auto& box : boxes) all += "\n[" + box.title + ": " + box.prompt + "]";
    ASSERT_EQ(boxes.size(), 2u) << "the question, then why the check failed:" << all;
    EXPECT_EQ(boxes[0].title, "Upgrade Database");
    const std::string& failure = boxes[1].prompt;
    EXPECT_EQ(failure, "Unable to check the database authority of this userid: " +
                           MAdoHelper::LostConnectionText());
    EXPECT_EQ(boxes[1].style & host::vbCritical, host::vbCritical);
    EXPECT_NE(boxes[1].title, MAdminWarning::Title);

    auto reader = Reader();
    EXPECT_EQ(
        vb::CStr(reader->Execute("SELECT DatabaseVersion FROM TAVOConfig")->Fields(0L).Value()),
        "004.100");
    EXPECT_THROW(reader->Execute("SELECT A FROM UpgA"), std::exception) << "nothing upgraded";
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(UnreadToolsWindows);

}  // namespace
}  // namespace tavo

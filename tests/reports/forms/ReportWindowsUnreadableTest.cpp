// The report windows opened through the main window while what they show
// cannot be read: on SQLite another program holds the database with an
// exclusive lock (as a `sqlite3` shell with "BEGIN EXCLUSIVE" left open), on
// PostgreSQL the server ended the session (as a restarted server does). A
// window says why in its box (after a lost connection with the sentence on
// connecting anew), shows no empty list as the stored rows, and stores
// nothing; an editor whose row cannot be read, or was removed, says so and
// does not open.

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "ConfigTestSupport.h"
#include "ConnectedMainWindow.h"
#include "TreeLines.h"
#include "WindowOpeners.h"
#include "ado/AnswerWatch.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "platform/MAdoHelper.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/LoopbackRelay.h"
#include "testsupport/OtherProcessLock.h"
#include "testsupport/SchemaTables.h"
#include "testsupport/SqliteStatementStart.h"
#include "utilities/forms/CKeyedList.h"
#include "vb/Variant.h"

namespace tavo {
namespace {

using test::Find;
using test::OtherProcessLock;
using Lines = std::vector<std::string>;

/// How long a statement on SQLite waits for another program's lock.
constexpr int kWaitMs = 500;

/// The main window over a database with the report catalogue, the report
/// groups, one distribution cycle and stored settings, with the report
/// windows registered:
/// - start group 1 "Invoices" (group 1) holding the groups 2 "Usage",
///   3 "Costs" and 7 "Seven" (the id of the built-in default report group);
///   "Usage" holds the report 5 "Alpha";
/// - cycle "Monthly" with request 1 (user ANN, report 5, type 1);
/// - "Usage" is the default report and spreadsheet group.
class ReportWindowsUnreadable : public test::MainWindowTest {
  protected:
    std::string ConnectionExtra() const override {
        return sqlite ? ";Timeout=" + std::to_string(kWaitMs) : "";
    }
    void SetUp() override {
        MainWindowTest::SetUp();
        if (IsSkipped()) return;
        AddReportCatalogueWindows(main->controller.RegisteredWindows());
        AddReportDistributionWindows(main->controller.RegisteredWindows());
        test::CreateConfigTables(*conn);
        test::CreateTables(
            conn, settings,
            {EAdminTable_Report, EAdminTable_ReportGroup, EAdminTable_ReportToReportGroup,
             EAdminTable_ReportStart, EAdminTable_User, EAdminTable_UserGroup,
             EAdminTable_ReportDistributionCycle, EAdminTable_ReportDistribution,
             EAdminTable_ReportDistributionParm, EAdminTable_ReportDistributionType,
             EAdminTable_Headline});
        conn->Execute(
            "INSERT INTO TAVOReportGroup (ReportGroupID, ReportGroupName, ReportGroupDesc) "
            "VALUES (1, 'Invoices', 'Bills'), (2, 'Usage', 'Use'), (3, 'Costs', 'C'), "
            "(7, 'Seven', 'S')");
        conn->Execute(
            "INSERT INTO TAVOReportStart (ReportStartID, ReportStartGroup) VALUES (1, 1)");
        conn->Execute(
            "INSERT INTO TAVOReport (ReportID, ReportName, ReportFile, ReportDescription) VALUES "
            "(5, 'Alpha', 'a.rpt', 'A')");
        conn->Execute(
            "INSERT INTO TAVOReportToReportGroup (MemberID, MemberType, ReportGroupID, Sequence) "
            "VALUES (2, 'G', 1, 1), (3, 'G', 1, 2), (7, 'G', 1, 3), (5, 'R', 2, 1)");
        conn->Execute("INSERT INTO TAVOUser (UserID, UserFullName) VALUES ('ANN', 'Ann')");
        conn->Execute(
            "INSERT INTO TAVOReportDistributionType (TypeID, TypeValue) VALUES (1, 'Mail')");
        conn->Execute(
            "INSERT INTO TAVOHeadline (HeadlineUID, HeadlineDate, Headline) VALUES (1, "
            "'2026-05-01 00:00:00', 'Closed on Friday')");
        conn->Execute(
            "INSERT INTO TAVOReportDistributionCycle (ReportCycleID, ReportCycleName, LinkType, "
            "UserSelectable) VALUES (4, 'Monthly', 1, 1)");
        conn->Execute(
            "INSERT INTO TAVOReportDistribution (ReportCycleID, RequestID, UserID, ReportID, "
            "ReportFormat) VALUES (4, 1, 'ANN', 5, 1)");
        settings->Load();
        ASSERT_EQ(settings->LastErrorMessage(), "");
        {
            const CConfigSettings::SaveHold hold(*settings);
            settings->SetCustomReportGroupID(2);
            settings->SetCustomSpreadsheetGroupID(2);
        }
        ASSERT_TRUE(settings->Save()) << settings->LastErrorMessage();
        host.msgBox->shown.clear();
    }

    /// Keeps the database from being read until the result ends: on SQLite
    /// another program's exclusive lock (nullptr on PostgreSQL, whose server
    /// ends the main window's session for good).
    std::unique_ptr<OtherProcessLock> Unreadable() {
        if (!sqlite) {
            test::EndConnection(main->env.Database(), *conn);
            return nullptr;
        }
        auto lock = std::make_unique<OtherProcessLock>(main->env.Database(),
                                                       std::vector<std::string>{"TAVOReportGroup"},
                                                       OtherProcessLock::Hold::Exclusive);
        EXPECT_TRUE(lock->Holds());
        return lock;
    }

    /// Every stored row the windows could change, read on a connection of
    /// its own.
    Lines Stored() {
        std::shared_ptr<ado::Connection> own = main->env.Database().Open();
        Lines rows;
        for (const char* sql :
             {"SELECT ReportGroupID, ReportGroupName, ReportGroupDesc FROM TAVOReportGroup "
              "ORDER BY ReportGroupID",
              "SELECT ReportStartID, ReportStartGroup FROM TAVOReportStart",
              "SELECT MemberID, MemberType, ReportGroupID, Sequence FROM TAVOReportToReportGroup "
              "ORDER BY ReportGroupID, MemberID",
              "SELECT ReportID, ReportName, ReportFile, ReportDescription FROM TAVOReport",
              "SELECT ReportCycleID, ReportCycleName FROM TAVOReportDistributionCycle",
              "SELECT ReportCycleID, RequestID, UserID, GroupID, ReportID, ReportFormat FROM "
              "TAVOReportDistribution",
              "SELECT CustomReportGroupID, CustomSpreadsheetGroupID FROM TAVOConfig",
              "SELECT HeadlineUID, Headline FROM TAVOHeadline"})
            for (std::string& row : test::Rows(own, sql)) rows.push_back(std::move(row));
        own->Close();
        return rows;
    }

    /// The boxes shown since the last call.
    Lines Prompts() {
        Lines prompts = host.msgBox->Prompts();
        host.msgBox->shown.clear();
        return prompts;
    }

    /// One critical box that begins with `prefix` and gives a reason; after
    /// a lost connection (on PostgreSQL unless `lost` says otherwise) it
    /// says how to connect anew.
    void ExpectOneFailure(const std::string& prefix, bool lost) {
        ASSERT_EQ(host.msgBox->shown.size(), 1u) << ::testing::PrintToString(Prompts());
        const std::string prompt = host.msgBox->shown[0].prompt;
        EXPECT_EQ(host.msgBox->shown[0].style & host::vbCritical, host::vbCritical) << prompt;
        EXPECT_EQ(prompt.rfind(prefix, 0), 0u) << prompt;
        EXPECT_GT(prompt.size(), prefix.size() + 2) << "the reason is said: " << prompt;
        if (lost) {
            EXPECT_NE(prompt.find(MAdoHelper::LostConnectionText()), std::string::npos) << prompt;
        }
        host.msgBox->shown.clear();
    }

    static Lines TreeLines(QWidget& window) {
        return test::TreeLines(Find<QTreeWidget>(&window, "tvwMain"));
    }

    /// Opens "Report Groups" and runs `inTree` on the expanded tree, which is
    /// closed afterwards.
    void InTree(const std::function<void(QWidget&)>& inTree) {
        test::WindowScript script;
        script.When("FReportGroupMaint", [&](QWidget& window) {
            Find<QTreeWidget>(&window, "tvwMain")->expandAll();
            inTree(window);
            Find<QPushButton>(&window, "btnOK")->click();
        });
        main->controller.NodeClick("KEY_MAINT_REPORTGROUPS");
    }

    static void Select(QWidget& window, const std::string& caption) {
        auto* tree = Find<QTreeWidget>(&window, "tvwMain");
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, test::NodePoint(*tree, caption));
    }

    /// Opens the cycle editor of "Monthly" from the cycle list, with its
    /// request selected, and runs `inEditor` on it, which leaves it; the list
    /// is closed afterwards.
    void OnTheCyclesRequest(test::WindowScript& script,
                            const std::function<void(QWidget&)>& inEditor) {
        script.When("FReportCycleLstMaint", [](QWidget& list) {
            Find<CKeyedList>(&list, "lvwMain")->SelectRow(0);
            Find<QPushButton>(&list, "btnEditReportCycle")->click();
            Find<QPushButton>(&list, "btnOK")->click();
        });
        script.When("FReportCycleMaint", [&inEditor](QWidget& editor) {
            EXPECT_TRUE(Find<CKeyedList>(&editor, "lvwRequests")->SelectKey("ID#000000001"));
            inEditor(editor);
        });
        main->controller.NodeClick("KEY_MAINT_REPORTDISTRIBUTION");
    }

    const Lines kTree{"Report Groups", "  1 - Invoices", "    Usage*",
                      "      Alpha",   "    Costs",      "    Seven"};

    const bool sqlite = GetParam() == test::DbKind::SQLite;
};

TEST_P(ReportWindowsUnreadable, ReportGroupsThatCannotBeReadAreNotShown) {
    const Lines stored = Stored();
    {
        const std::unique_ptr<OtherProcessLock> lock = Unreadable();
        test::WindowScript script;
        main->controller.NodeClick("KEY_MAINT_REPORTGROUPS");
        // At once, and no tree that shows no group.
        ExpectOneFailure("", !sqlite);
        EXPECT_EQ(script.Shown(), Lines{});
    }
    EXPECT_EQ(Stored(), stored);
}

TEST_P(ReportWindowsUnreadable, ARefreshThatCannotReadKeepsTheTreeAsItWasRead) {
    const Lines stored = Stored();
    Lines before, after;
    InTree([&](QWidget& window) {
        before = TreeLines(window);
        const std::unique_ptr<OtherProcessLock> lock = Unreadable();
        window.findChild<QAction*>("mnuViewRefresh")->trigger();
        QApplication::processEvents();
        after = TreeLines(window);
        ExpectOneFailure("", !sqlite);
        test::SaveScreenshot(
            {&window}, "FReportGroupMaint-unreadable-refresh-" + test::DbKindName(GetParam()));
    });
    EXPECT_EQ(before, kTree);
    EXPECT_EQ(after, kTree);
    EXPECT_EQ(Stored(), stored);
}

// "Default Report Group" refused while the settings cannot be read: the
// marking stays on the default as stored, neither on the group refused nor
// on the built-in default (group 7), and the label says the same.
TEST_P(ReportWindowsUnreadable, ARefusedDefaultGroupLeavesTheMarkOnTheStoredDefault) {
    const Lines stored = Stored();
    Lines lines;
    std::string label;
    InTree([&](QWidget& window) {
        {
            test::UnreadableTables away(main->env.Database(), conn,
                                        {"TAVOConfig", "TAVOConfigOptions"});
            ASSERT_TRUE(away.Holds());
            Select(window, "Costs");
            window.findChild<QAction*>("mnuGroupMakeCustomReport")->trigger();
            const Lines prompts = Prompts();
            ASSERT_FALSE(prompts.empty());
            EXPECT_EQ(prompts[0].rfind("Unable to save configuration settings: ", 0), 0u)
                << prompts[0];
            lines = TreeLines(window);
            Select(window, "Usage");
            label = Find<QLabel>(&window, "lblDefault")->text().toStdString();
        }
        QApplication::processEvents();
        test::SaveScreenshot({&window},
                             "FReportGroupMaint-refused-default-" + test::DbKindName(GetParam()));
    });
    EXPECT_EQ(lines, kTree);
    EXPECT_EQ(label, "*Spreadsheets & Reports Default");
    EXPECT_EQ(Stored(), stored);
}

// A refresh while the settings cannot be read (their tables renamed away,
// the report groups readable) keeps the marking and the label on the
// defaults as stored, not on the built-in ones.
TEST_P(ReportWindowsUnreadable, ARefreshWhileTheSettingsCannotBeReadKeepsTheStoredDefault) {
    Lines lines;
    std::string label;
    InTree([&](QWidget& window) {
        for (const char* table : {"TAVOConfig", "TAVOConfigOptions"})
            conn->Execute(std::string("ALTER TABLE ") + table + " RENAME TO " + table + "_aside");
        host.clock->Advance(1000);
        window.findChild<QAction*>("mnuViewRefresh")->trigger();
        lines = TreeLines(window);
        Select(window, "Usage");
        label = Find<QLabel>(&window, "lblDefault")->text().toStdString();
        for (const char* table : {"TAVOConfig", "TAVOConfigOptions"})
            conn->Execute(std::string("ALTER TABLE ") + table + "_aside RENAME TO " + table);
    });
    EXPECT_TRUE(Prompts().empty());
    EXPECT_EQ(lines, kTree);
    EXPECT_EQ(label, "*Spreadsheets & Reports Default");
}

// A group move refused because the database cannot be read (on SQLite
// another program's exclusive lock, on PostgreSQL an ended session): one box
// says why the move was refused, and the tree stays as it was read.
TEST_P(ReportWindowsUnreadable, ARefusedMoveSaysWhyInOneBox) {
    const Lines stored = Stored();
    Lines lines;
    InTree([&](QWidget& window) {
        auto* tree = Find<QTreeWidget>(&window, "tvwMain");
        const std::unique_ptr<OtherProcessLock> lock = Unreadable();
        host.msgBox->Answer(host::vbYes);
        test::PressMoveRelease(*tree, {"Costs", "Costs", {"Seven"}},
                               "application/x-tavo-report-group");
        QApplication::processEvents();
        lines = TreeLines(window);
        test::SaveScreenshot({&window},
                             "FReportGroupMaint-refused-move-" + test::DbKindName(GetParam()));
    });
    ASSERT_EQ(host.msgBox->shown.size(), 2u) << ::testing::PrintToString(Prompts());
    EXPECT_EQ(host.msgBox->shown[0].prompt,
              "Do you want to move group 'Costs' and it subgroups to 'Report Groups\\1 - "
              "Invoices\\Seven'?");
    host.msgBox->shown.erase(host.msgBox->shown.begin());
    ExpectOneFailure("Unable to move report group: ", !sqlite);
    EXPECT_EQ(lines, kTree);
    EXPECT_EQ(Stored(), stored);
}

/// The same over connections that name themselves to the server (on
/// PostgreSQL), so that a test can end the sessions of its own program.
class ReportWindowsOfNamedSessions : public ReportWindowsUnreadable {
  protected:
    std::string ConnectionExtra() const override {
        return sqlite ? ReportWindowsUnreadable::ConnectionExtra()
                      : ";pqopt={application_name=" + SessionName() + "}";
    }
    static std::string SessionName() { return "tavo-test-" + std::to_string(::getpid()); }

    /// Ends every session of this program's connections to the test's
    /// database but the main window's: those of the settings among them.
    void EndSessionsButTheMainWindows() {
        const std::string mainSession =
            vb::CStr(conn->Execute("SELECT pg_backend_pid()")->Fields(0L).Value());
        std::shared_ptr<ado::Connection> admin = main->env.Database().Open();
        // The sessions are chosen first (OFFSET 0 keeps the planner from
        // ending one before it is known to be one of them).
        const std::string sql =
            "SELECT COUNT(*) FROM (SELECT pid FROM pg_stat_activity WHERE application_name = '" +
            SessionName() + "' AND pid <> " + mainSession +
            " OFFSET 0) AS others WHERE pg_terminate_backend(pid, 10000)";
        const long ended = vb::CLng(admin->Execute(sql)->Fields(0L).Value());
        admin->Close();
        EXPECT_GE(ended, 1);
    }
};

// On PostgreSQL, after the server ended the session of the settings' own
// connection: "Default Report Group" stores the group and says so, and the
// bold mark moves to it at once, though the settings' next read of their own
// then fails.
TEST_P(ReportWindowsOfNamedSessions, ADefaultGroupStoredAfterTheSettingsSessionEndedIsMarked) {
    if (sqlite) GTEST_SKIP() << "a session that the server ends is PostgreSQL's";
    Lines lines;
    std::string label;
    InTree([&](QWidget& window) {
        EndSessionsButTheMainWindows();
        host.clock->Advance(1000);  // the settings read the store again
        Select(window, "Costs");
        window.findChild<QAction*>("mnuGroupMakeCustomReport")->trigger();
        lines = TreeLines(window);
        label = Find<QLabel>(&window, "lblDefault")->text().toStdString();
        test::SaveScreenshot({&window}, "FReportGroupMaint-default-after-ended-session");
    });
    EXPECT_EQ(Prompts(), Lines{"Group 'Costs' has been made the default group for Reports "
                               "created from the Web."});
    EXPECT_EQ(lines, (Lines{"Report Groups", "  1 - Invoices", "    Usage*", "      Alpha",
                            "    Costs*", "    Seven"}));
    EXPECT_EQ(label, "*Reports Default");
    EXPECT_EQ(
        test::Rows(conn, "SELECT CustomReportGroupID, CustomSpreadsheetGroupID FROM TAVOConfig"),
        Lines{"3|2|"});
}

/// An editor opened from its list window (`list`, through the main window's
/// `key`) on the list's first row; the window script fails the test on any
/// window it does not expect, the editor among them.
struct EditorCase {
    const char* key;
    const char* list;
    const char* editButton;
    const char* failure;  ///< the start of the box
    const char* removal;  ///< another administrator's removal of the row
    const char* gone;     ///< what the box says then, after `failure`
};

const EditorCase kReportEditor{"KEY_MAINT_REPORTLIST",
                               "FReportLstMaint",
                               "btnEditReport",
                               "Unable to load report: ",
                               "DELETE FROM TAVOReport WHERE ReportID = 5",
                               "Report 5 no longer exists."};
const EditorCase kHeadlineEditor{"KEY_MAINT_HEADLINE",
                                 "FHeadlineLstMaint",
                                 "btnEdit",
                                 "Unable to edit headline.\n\n",
                                 "DELETE FROM TAVOHeadline",
                                 "Headline ID#1 could not be found."};
const EditorCase kCycleEditor{"KEY_MAINT_REPORTDISTRIBUTION",
                              "FReportCycleLstMaint",
                              "btnEditReportCycle",
                              "Unable to load report cycle: ",
                              "DELETE FROM TAVOReportDistributionCycle WHERE ReportCycleID = 4",
                              "Report cycle 4 no longer exists."};

class ReportEditorsUnreadable : public ReportWindowsUnreadable {
  protected:
    /// Edit on the case's list once the database cannot be read: the box,
    /// and no editor.
    void EditUnreadable(const EditorCase& c) {
        test::WindowScript script;
        script.When(c.list, [&](QWidget& list) {
            Find<CKeyedList>(&list, "lvwMain")->SelectRow(0);
            std::unique_ptr<OtherProcessLock> lock = Unreadable();
            Find<QPushButton>(&list, c.editButton)->click();
            lock.reset();
            ExpectOneFailure(c.failure, !sqlite);
            Find<QPushButton>(&list, "btnOK")->click();
        });
        main->controller.NodeClick(c.key);
        EXPECT_EQ(script.Shown(), Lines{c.list});
    }
};

TEST_P(ReportEditorsUnreadable, TheReportEditorOfAnUnreadableReportDoesNotOpen) {
    const Lines stored = Stored();
    EditUnreadable(kReportEditor);
    EXPECT_EQ(Stored(), stored);
}

TEST_P(ReportEditorsUnreadable, TheHeadlineEditorOfAnUnreadableHeadlineDoesNotOpen) {
    const Lines stored = Stored();
    EditUnreadable(kHeadlineEditor);
    EXPECT_EQ(Stored(), stored);
}

TEST_P(ReportEditorsUnreadable, TheCycleEditorOfAnUnreadableCycleDoesNotOpen) {
    const Lines stored = Stored();
    EditUnreadable(kCycleEditor);
    EXPECT_EQ(Stored(), stored);
}

// Edit on a row another administrator removed: the box says it is gone, no
// editor opens, and the list shows the rows as stored, without it.
TEST_P(ReportEditorsUnreadable, AnEditorOfARemovedRowSaysSoAndTheListLetsItGo) {
    for (const EditorCase& c : {kReportEditor, kHeadlineEditor, kCycleEditor}) {
        SCOPED_TRACE(c.list);
        test::WindowScript script;
        Lines seen;
        int before = -1, after = -1;
        script.When(c.list, [&](QWidget& list) {
            auto* rows = Find<CKeyedList>(&list, "lvwMain");
            before = rows->Count();
            rows->SelectRow(0);
            std::shared_ptr<ado::Connection> other = main->env.Database().Open();
            other->Execute(c.removal);
            other->Close();
            Find<QPushButton>(&list, c.editButton)->click();
            seen = Prompts();
            after = rows->Count();
            test::SaveScreenshot(
                {&list}, std::string(c.list) + "-removed-row-" + test::DbKindName(GetParam()));
            Find<QPushButton>(&list, "btnOK")->click();
        });
        main->controller.NodeClick(c.key);
        EXPECT_EQ(seen, Lines{std::string(c.failure) + c.gone});
        EXPECT_EQ(script.Shown(), Lines{c.list});
        EXPECT_EQ(before, 1);
        EXPECT_EQ(after, 0);
    }
}

/// Opens the cycle editor of "Monthly" and runs `inEditor` on it; the editor
/// is left with Cancel. The window script fails the test on any other
/// window, the request window among them.
class RequestWindowUnreadable : public ReportWindowsUnreadable {
  protected:
    void InCycleEditor(test::WindowScript& script, const std::function<void(QWidget&)>& inEditor) {
        OnTheCyclesRequest(script, [&](QWidget& editor) {
            inEditor(editor);
            Find<QPushButton>(&editor, "btnCancel")->click();
        });
        EXPECT_EQ(script.Shown(), (Lines{"FReportCycleLstMaint", "FReportCycleMaint"}));
    }
};

TEST_P(RequestWindowUnreadable, ARequestThatCannotBeReadDoesNotOpen) {
    const Lines stored = Stored();
    test::WindowScript script;
    InCycleEditor(script, [&](QWidget& editor) {
        // The users cannot be read (on SQLite, as the whole database, under
        // another program's exclusive lock; on PostgreSQL they alone).
        {
            test::UnreadableTables users(main->env.Database(), conn, {"TAVOUser"});
            ASSERT_TRUE(users.Holds());
            Find<QPushButton>(&editor, "btnEdit")->click();
        }
        ExpectOneFailure("Unable to load report distribution request: ", /*lost=*/false);
    });
    EXPECT_EQ(Stored(), stored);
}

TEST_P(RequestWindowUnreadable, ARemovedRequestIsNotOpenedAsANewOne) {
    test::WindowScript script;
    Lines seen;
    InCycleEditor(script, [&](QWidget& editor) {
        std::shared_ptr<ado::Connection> other = main->env.Database().Open();
        other->Execute("DELETE FROM TAVOReportDistribution WHERE RequestID = 1");
        other->Close();
        Find<QPushButton>(&editor, "btnEdit")->click();
        seen = Prompts();
        EXPECT_EQ(Find<CKeyedList>(&editor, "lvwRequests")->Count(), 0);
    });
    EXPECT_EQ(seen, Lines{"Unable to load report distribution request: Request 1 of report "
                          "cycle 4 no longer exists."});
    EXPECT_EQ(test::Rows(conn, "SELECT RequestID FROM TAVOReportDistribution"), Lines{});
}

/// The report windows over a PostgreSQL server that the main window reaches
/// through a relay on the loopback address, with a command time-out of one
/// second.
class ReportWindowsOverASilentServer : public ReportWindowsUnreadable {
  protected:
    std::string ConnectionExtra() const override {
        return ";Servername=127.0.0.1;Port=" + std::to_string(relay.Port());
    }
    void SetUp() override {
        ASSERT_GT(relay.Port(), 0);
        ReportWindowsUnreadable::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        conn->CommandTimeout(1);
    }
    void TearDown() override { relay.Resume(); }

    /// The one box shown since the last call: `prefix`, then the sentence of
    /// a statement without an answer once, with no bare error number in
    /// front of it, and how to connect anew.
    void ExpectTheSilenceSaidOnce(const std::string& prefix) {
        const Lines boxes = Prompts();
        ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
        const std::string& box = boxes[0];
        EXPECT_EQ(box.rfind(prefix + ado::AnswerWatch::UnansweredText(1), 0), 0u) << box;
        EXPECT_EQ(box.find("did not answer", box.find("did not answer") + 1), std::string::npos)
            << "the sentence once\n"
            << box;
        EXPECT_EQ(box.find("Err#"), std::string::npos) << box;
        EXPECT_NE(box.find(MAdoHelper::LostConnectionText()), std::string::npos) << box;
    }

    /// Opens the window of the tree's node `key` while the server does not
    /// answer: no window, one box (ExpectTheSilenceSaidOnce of `prefix`), and
    /// nothing stored.
    void OpenWhileSilent(const std::string& key, const std::string& prefix) {
        const Lines stored = Stored();
        {
            test::WindowScript script;
            relay.Pause();
            main->controller.NodeClick(key);
            relay.Resume();
            EXPECT_EQ(script.Shown(), Lines{});
            ExpectTheSilenceSaidOnce(prefix);
        }
        EXPECT_EQ(Stored(), stored);
    }

    test::LoopbackRelay relay{test::LoopbackRelay::TestServerSocket()};
};

// "Report Groups" while the server does not answer: one box that says so,
// and no window.
TEST_P(ReportWindowsOverASilentServer, ReportGroupsSayTheServerDidNotAnswer) {
    OpenWhileSilent("KEY_MAINT_REPORTGROUPS", "");
}

// Add Group when the server stops answering after the tree was read: the box
// says so once, and nothing is stored.
TEST_P(ReportWindowsOverASilentServer, AddGroupSaysTheServerDidNotAnswer) {
    const Lines stored = Stored();
    test::WindowScript script;
    script.When("FReportGroupMaint", [&](QWidget& window) {
        Find<QTreeWidget>(&window, "tvwMain")->expandAll();
        Select(window, "1 - Invoices");
        script.AnswerInputBox("East");
        relay.Pause();
        window.findChild<QAction*>("mnuGroupAdd")->trigger();
        relay.Resume();
        ExpectTheSilenceSaidOnce("Unable to add group: ");
        test::SaveScreenshot({&window}, "FReportGroupMaint-add-group-server-silent");
        Find<QPushButton>(&window, "btnOK")->click();
    });
    main->controller.NodeClick("KEY_MAINT_REPORTGROUPS");
    EXPECT_EQ(Stored(), stored);
}

// The headline list while the server does not answer: one box that says so,
// and no list.
TEST_P(ReportWindowsOverASilentServer, TheHeadlineListSaysTheServerDidNotAnswer) {
    OpenWhileSilent("KEY_MAINT_HEADLINE", "Unable to load headline list: ");
}

/// The cycle editor while another program holds SQLite's write lock longer
/// than the data source's timeout.
class RequestRemovalUnderALock : public RequestWindowUnreadable {};

// A request removed while another program keeps the database locked for
// writing: the box names the request and says that another program kept the
// database locked, and what to do, not the driver's bare text; the request
// and its parameters stay.
TEST_P(RequestRemovalUnderALock, SaysAnotherProgramKeptTheDatabaseLocked) {
    conn->Execute(
        "INSERT INTO TAVOReportDistributionParm (ReportCycleID, RequestID, ReportID, ParmName, "
        "ParmValue) VALUES (4, 1, 5, 'Region', 'North')");
    const Lines stored = Stored();
    const std::string parameters = "SELECT RequestID, ParmName FROM TAVOReportDistributionParm";
    const Lines storedParameters = test::Rows(conn, parameters);
    Lines seen;
    test::WindowScript script;
    InCycleEditor(script, [&](QWidget& editor) {
        OtherProcessLock lock(main->env.Database(), {"TAVOReportDistribution"},
                              OtherProcessLock::Hold::Write);
        ASSERT_TRUE(lock.Holds());
        host.msgBox->Answer(host::vbYes);
        Find<QPushButton>(&editor, "btnRemove")->click();
        seen = Prompts();
        test::SaveScreenshot({&editor}, "FReportCycleMaint-removal-under-a-lock");
        lock.Release();
        EXPECT_EQ(Find<CKeyedList>(&editor, "lvwRequests")->Count(), 1);
    });
    ASSERT_EQ(seen.size(), 2u) << ::testing::PrintToString(seen);
    EXPECT_EQ(seen[0].rfind("Do you want to remove Report Distribution '000000001'", 0), 0u)
        << seen[0];
    EXPECT_EQ(seen[1],
              "Unable to remove Report Distribution '000000001': Another program kept the "
              "database locked for writing longer than the data source's timeout; the request "
              "was not removed. Remove it again when that program has finished.");
    EXPECT_EQ(Stored(), stored);
    EXPECT_EQ(test::Rows(conn, parameters), storedParameters);
}

/// The report windows on SQLite while another program holds the database
/// longer than the data source's timeout: each says so in the lock's
/// sentence, once, after one wait in all.
class ReportWindowsUnderALock : public ReportWindowsUnreadable {
  protected:
    /// How many waits for another program's lock `act` gave up.
    static long WaitsOf(const std::function<void()>& act) {
        const long before = ado::Connection::LockWaitsGivenUp();
        act();
        return ado::Connection::LockWaitsGivenUp() - before;
    }
    static std::string Sentence(const std::string& outcome) {
        return "Another program kept the database locked for writing longer than the data "
               "source's timeout; " +
               outcome;
    }
    OtherProcessLock Lock(OtherProcessLock::Hold hold) {
        return OtherProcessLock(main->env.Database(), {"TAVOReportGroup"}, hold);
    }
};

TEST_P(ReportWindowsUnderALock, ReportGroupsSayWhyOnceAfterOneWait) {
    const Lines stored = Stored();
    long waits = -1;
    Lines shown;
    {
        const std::unique_ptr<OtherProcessLock> lock = Unreadable();
        test::WindowScript script;
        waits = WaitsOf([&] { main->controller.NodeClick("KEY_MAINT_REPORTGROUPS"); });
        shown = script.Shown();
    }
    EXPECT_EQ(Prompts(), Lines{Sentence("the report groups could not be read. Try again when "
                                        "that program has finished.")});
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(shown, Lines{});
    EXPECT_EQ(Stored(), stored);
}

// "Default Report Group" on "Costs" under each kind of lock: one box, the
// defaults as stored, and one wait.
TEST_P(ReportWindowsUnderALock, DefaultReportGroupSaysWhyOnceAfterOneWait) {
    const Lines stored = Stored();
    std::vector<OtherProcessLock::NamedHold> holds = OtherProcessLock::Kinds();
    holds.push_back({"exclusive lock", OtherProcessLock::Hold::Exclusive});
    for (const OtherProcessLock::NamedHold& hold : holds) {
        SCOPED_TRACE(hold.name);
        long waits = -1;
        Lines boxes, lines;
        InTree([&](QWidget& window) {
            Select(window, "Costs");
            {
                OtherProcessLock lock = Lock(hold.hold);
                ASSERT_TRUE(lock.Holds());
                waits = WaitsOf(
                    [&] { window.findChild<QAction*>("mnuGroupMakeCustomReport")->trigger(); });
                boxes = Prompts();
                lines = TreeLines(window);
            }
            std::string name = hold.name;
            std::replace(name.begin(), name.end(), ' ', '-');
            test::SaveScreenshot({&window}, "FReportGroupMaint-default-refused-" + name);
        });
        EXPECT_EQ(boxes, Lines{"Unable to save configuration settings: " +
                               Sentence("the settings were not saved. Try again when that "
                                        "program has finished.")});
        EXPECT_EQ(waits, 1);
        EXPECT_EQ(lines, kTree);
        EXPECT_EQ(Stored(), stored);
    }
}

TEST_P(ReportWindowsUnderALock, CycleEditSaysWhyOnceAfterOneWait) {
    const Lines stored = Stored();
    long waits = -1;
    Lines boxes;
    test::WindowScript script;
    script.When("FReportCycleLstMaint", [&](QWidget& list) {
        Find<CKeyedList>(&list, "lvwMain")->SelectRow(0);
        {
            const std::unique_ptr<OtherProcessLock> lock = Unreadable();
            waits = WaitsOf([&] { Find<QPushButton>(&list, "btnEditReportCycle")->click(); });
        }
        boxes = Prompts();
        test::SaveScreenshot({&list}, "FReportCycleLstMaint-edit-under-a-lock");
        Find<QPushButton>(&list, "btnOK")->click();
    });
    main->controller.NodeClick("KEY_MAINT_REPORTDISTRIBUTION");
    EXPECT_EQ(script.Shown(), Lines{"FReportCycleLstMaint"});
    EXPECT_EQ(boxes, Lines{"Unable to load report cycle: " +
                           Sentence("the cycle could not be read. Try again when that program "
                                    "has finished.")});
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(Stored(), stored);
}

// OK in the cycle editor under a write lock and under an exclusive lock: one
// box, the editor open with the typing, which OK stores once the other
// program has let go.
TEST_P(ReportWindowsUnderALock, CycleEditorOkSaysWhyOnceAfterOneWait) {
    for (const OtherProcessLock::Hold hold :
         {OtherProcessLock::Hold::Write, OtherProcessLock::Hold::Exclusive}) {
        SCOPED_TRACE(hold == OtherProcessLock::Hold::Write ? "write lock" : "exclusive lock");
        conn->Execute(
            "UPDATE TAVOReportDistributionCycle SET ReportCycleDescription = 'Before', "
            "EmailSubject = ''");
        long waits = -1;
        Lines boxes;
        bool openAfterRefusal = false;
        bool openAfterRelease = true;
        std::string typed;
        test::WindowScript script;
        script.When("FReportCycleLstMaint", [&](QWidget& list) {
            Find<CKeyedList>(&list, "lvwMain")->SelectRow(0);
            Find<QPushButton>(&list, "btnEditReportCycle")->click();
            Find<QPushButton>(&list, "btnOK")->click();
        });
        script.When("FReportCycleMaint", [&](QWidget& editor) {
            auto* description = Find<QLineEdit>(&editor, "txtReportCycleDescription");
            description->selectAll();
            QTest::keyClicks(description, "Typed here");
            QTest::keyClicks(Find<QLineEdit>(&editor, "txtEmailSubject"), "See &Location");
            {
                OtherProcessLock lock = Lock(hold);
                ASSERT_TRUE(lock.Holds());
                waits = WaitsOf([&] { Find<QPushButton>(&editor, "btnOk")->click(); });
            }
            boxes = Prompts();
            openAfterRefusal = editor.isVisible();
            typed = description->text().toStdString();
            test::SaveScreenshot({&editor}, "FReportCycleMaint-ok-under-a-lock");
            Find<QPushButton>(&editor, "btnOk")->click();
            openAfterRelease = editor.isVisible();
            if (openAfterRelease) Find<QPushButton>(&editor, "btnCancel")->click();
        });
        main->controller.NodeClick("KEY_MAINT_REPORTDISTRIBUTION");
        EXPECT_EQ(script.Shown(), (Lines{"FReportCycleLstMaint", "FReportCycleMaint"}));
        EXPECT_EQ(boxes, Lines{"Unable to update report cycle: " +
                               Sentence("the cycle was not saved. Try again when that program "
                                        "has finished.")});
        EXPECT_EQ(waits, 1);
        EXPECT_TRUE(openAfterRefusal);
        EXPECT_EQ(typed, "Typed here");
        EXPECT_FALSE(openAfterRelease);
        EXPECT_EQ(test::Rows(conn,
                             "SELECT ReportCycleDescription, EmailSubject FROM "
                             "TAVOReportDistributionCycle"),
                  Lines{"Typed here|See &Location|"});
    }
}

/// An action of a report window taken while another program holds a lock,
/// then again once it has let go.
struct ActionUnderALock {
    const char* name;
    OtherProcessLock::NamedHold hold;
    /// Opens the window of the action through the main window and runs the
    /// given steps in it; the window is left afterwards.
    std::function<void(test::WindowScript&, const std::function<void(QWidget&)>&)> open;
    /// What the user does in the window before the action (types, chooses,
    /// moves), for a save.
    std::function<void(QWidget&)> ready;
    /// The action: a button clicked, a menu entry chosen.
    std::function<void(QWidget&)> act;
    /// The one box of the action under the lock.
    std::string failure;
    /// A read: the window the action opens once the lock is gone.
    const char* opens = nullptr;
    /// A save: what the window shows of the user's work, which stays for
    /// another try, and how it reads then.
    std::function<std::string(QWidget&)> kept = nullptr;
    std::string keptText = {};
    /// A save: the rows that show it stored once the lock is gone, and the
    /// statements that put them back as they were, for the next case.
    const char* storedSql = nullptr;
    Lines storedRows = {};
    std::vector<const char*> reset = {};
};

// Each action of the report windows under another program's lock (a save
// under each kind of lock): the action waits for the lock once in all and
// says, after the prefix of its box, that the other program kept the
// database locked, not the driver's text; what the user did stays in the
// window and nothing is stored. Once the other program has let go, the same
// action opens its window or stores.
TEST_P(ReportWindowsUnderALock, EachActionWaitsOnceAndGivesTheLockSentence) {
    const OtherProcessLock::NamedHold exclusive{"exclusive lock",
                                                OtherProcessLock::Hold::Exclusive};
    const OtherProcessLock::NamedHold write{"write lock", OtherProcessLock::Hold::Write};
    // A second report, Beta, in the catalogue and in "Usage" after Alpha.
    conn->Execute(
        "INSERT INTO TAVOReport (ReportID, ReportName, ReportFile, ReportDescription) VALUES "
        "(6, 'Beta', 'b.rpt', 'B')");
    conn->Execute(
        "INSERT INTO TAVOReportToReportGroup (MemberID, MemberType, ReportGroupID, Sequence) "
        "VALUES (6, 'R', 2, 2)");
    const auto notRead = [](const std::string& prefix, const std::string& what) {
        return prefix + Sentence(what +
                                 " could not be read. Try again when that program has "
                                 "finished.");
    };
    const auto notSaved = [](const std::string& prefix, const std::string& what) {
        return prefix + Sentence(what + " Try again when that program has finished.");
    };
    using Steps = std::function<void(QWidget&)>;
    // The list window `list` of the main window's `key` on its first row.
    const auto inList = [this](const char* key, const char* list) {
        return [this, key, list](test::WindowScript& script, const Steps& steps) {
            script.When(list, [&steps](QWidget& window) {
                Find<CKeyedList>(&window, "lvwMain")->SelectRow(0);
                steps(window);
                Find<QPushButton>(&window, "btnOK")->click();
            });
            main->controller.NodeClick(key);
        };
    };
    // The editor `editor` that `button` of the list window `list` opens on
    // its first row, left with Cancel when it is still open.
    const auto inEditor = [inList](const char* key, const char* list, const char* button,
                                   const char* editor) {
        return [=](test::WindowScript& script, const Steps& steps) {
            inList(key, list)(script, [&](QWidget& window) {
                script.When(editor, [&steps](QWidget& shown) {
                    steps(shown);
                    if (shown.isVisible()) Find<QPushButton>(&shown, "btnCancel")->click();
                });
                Find<QPushButton>(&window, button)->click();
            });
        };
    };
    // The cycle editor of "Monthly" on its request, left with Cancel.
    const auto inCycleEditor = [this](test::WindowScript& script, const Steps& steps) {
        OnTheCyclesRequest(script, [&](QWidget& editor) {
            steps(editor);
            Find<QPushButton>(&editor, "btnCancel")->click();
        });
    };
    // "Report Groups" on the group "Usage".
    const auto onUsage = [this](test::WindowScript& script, const Steps& steps) {
        script.When("FReportGroupMaint", [&steps](QWidget& window) {
            Find<QTreeWidget>(&window, "tvwMain")->expandAll();
            Select(window, "Usage");
            steps(window);
            Find<QPushButton>(&window, "btnOK")->click();
        });
        main->controller.NodeClick("KEY_MAINT_REPORTGROUPS");
    };
    // The report display order of "Usage", left with Cancel when it is
    // still open.
    const auto inDisplayOrder = [onUsage](test::WindowScript& script, const Steps& steps) {
        onUsage(script, [&](QWidget& tree) {
            script.When("FReportSequence", [&steps](QWidget& order) {
                steps(order);
                if (order.isVisible()) Find<QPushButton>(&order, "btnCancel")->click();
            });
            tree.findChild<QAction*>("mnuGroupChangeReportSequence")->trigger();
        });
    };
    // The request window of the cycle editor's request, left with Cancel
    // when it is still open.
    const auto inRequest = [inCycleEditor](test::WindowScript& script, const Steps& steps) {
        inCycleEditor(script, [&](QWidget& editor) {
            script.When("FReportDistRequest", [&steps](QWidget& request) {
                steps(request);
                if (request.isVisible()) Find<QPushButton>(&request, "btnCancel")->click();
            });
            Find<QPushButton>(&editor, "btnEdit")->click();
        });
    };
    const auto click = [](const char* button) {
        return [button](QWidget& window) { Find<QPushButton>(&window, button)->click(); };
    };
    const auto trigger = [](const char* action) {
        return [action](QWidget& window) { window.findChild<QAction*>(action)->trigger(); };
    };
    const auto typeInto = [](const char* box) {
        return [box](QWidget& window) {
            auto* text = Find<QLineEdit>(&window, box);
            text->selectAll();
            QTest::keyClicks(text, "Typed here");
        };
    };
    const auto textOf = [](const char* box) {
        return
            [box](QWidget& window) { return Find<QLineEdit>(&window, box)->text().toStdString(); };
    };
    // The request window's report "Beta" chosen, and the report it shows.
    const auto chooseBeta = [](QWidget& request) {
        auto* reports = Find<QComboBox>(&request, "cmbReport");
        reports->setCurrentIndex(reports->findText("6 - b.rpt - Beta"));
    };
    const auto chosenReport = [](QWidget& request) {
        return Find<QComboBox>(&request, "cmbReport")->currentText().toStdString();
    };
    // "Beta" moved up in the display order, and the names in the order shown.
    const auto moveBetaUp = [](QWidget& order) {
        auto* list = Find<QTreeWidget>(&order, "lvwMain");
        list->setCurrentItem(list->topLevelItem(1));
        Find<QPushButton>(&order, "btnMoveReportUp")->click();
    };
    const auto orderShown = [](QWidget& order) {
        const QTreeWidget* list = Find<QTreeWidget>(&order, "lvwMain");
        std::string rows;
        for (int r = 0; r < list->topLevelItemCount(); ++r)
            rows += list->topLevelItem(r)->text(1).toStdString() + " ";
        return rows;
    };

    std::vector<ActionUnderALock> cases{
        {"Edit of a report", exclusive, inList("KEY_MAINT_REPORTLIST", "FReportLstMaint"), nullptr,
         click("btnEditReport"), notRead("Unable to load report: ", "the report"), "FReportMaint"},
        {"Add Report of Report Groups", exclusive, onUsage, nullptr, trigger("mnuGroupAddReport"),
         notRead("Unable to load report list: ", "the reports"), "FSelectReport"},
        {"Change Report Display Order of Report Groups", exclusive, onUsage, nullptr,
         trigger("mnuGroupChangeReportSequence"),
         notRead("Unable to load report list: ", "the reports"), "FReportSequence"},
        {"Edit of a request of the cycle editor", exclusive, inCycleEditor, nullptr,
         click("btnEdit"), notRead("Unable to load report distribution request: ", "the request"),
         "FReportDistRequest"},
        // The cycle, as read, is saved; the request's number is then taken.
        {"Add of a request of the cycle editor", write, inCycleEditor, nullptr, click("btnAdd"),
         notSaved("Unable to get the next request ID: ", "the request was not added."),
         "FReportDistRequest"},
    };
    std::vector<OtherProcessLock::NamedHold> holds = OtherProcessLock::Kinds();
    holds.push_back(exclusive);
    for (const OtherProcessLock::NamedHold& hold : holds) {
        cases.push_back(
            {"OK of the report editor",
             hold,
             inEditor("KEY_MAINT_REPORTLIST", "FReportLstMaint", "btnEditReport", "FReportMaint"),
             typeInto("txtReportName"),
             click("btnOk"),
             notSaved("Unable to update report : ", "the report was not saved."),
             nullptr,
             textOf("txtReportName"),
             "Typed here",
             "SELECT ReportName FROM TAVOReport WHERE ReportID = 5",
             {"Typed here|"},
             {"UPDATE TAVOReport SET ReportName = 'Alpha' WHERE ReportID = 5"}});
        cases.push_back(
            {"OK of the headline editor",
             hold,
             inEditor("KEY_MAINT_HEADLINE", "FHeadlineLstMaint", "btnEdit", "FHeadlineMaint"),
             typeInto("txtHeadline"),
             click("btnOk"),
             notSaved("Unable to update headline : ", "the headline was not saved."),
             nullptr,
             textOf("txtHeadline"),
             "Typed here",
             "SELECT Headline FROM TAVOHeadline",
             {"Typed here|"},
             {"UPDATE TAVOHeadline SET Headline = 'Closed on Friday'"}});
        cases.push_back({"OK of the request window",
                         hold,
                         inRequest,
                         chooseBeta,
                         click("btnOk"),
                         notSaved("Unable to update report cycle: ", "the request was not saved."),
                         nullptr,
                         chosenReport,
                         "6 - b.rpt - Beta",
                         "SELECT ReportID FROM TAVOReportDistribution",
                         {"6|"},
                         {"UPDATE TAVOReportDistribution SET ReportID = 5"}});
        cases.push_back(
            {"OK of the report display order",
             hold,
             inDisplayOrder,
             moveBetaUp,
             click("btnOK"),
             notSaved("Unable to save report sequence order: ", "the display order was not saved."),
             nullptr,
             orderShown,
             "Beta Alpha ",
             "SELECT MemberID, Sequence FROM TAVOReportToReportGroup WHERE ReportGroupID = 2 "
             "ORDER BY Sequence",
             {"5|2|", "6|1|"},
             {"UPDATE TAVOReportToReportGroup SET Sequence = MemberID - 4 WHERE ReportGroupID = "
              "2"}});
    }

    for (const ActionUnderALock& c : cases) {
        const std::string name = std::string(c.name) + " - " + c.hold.name;
        SCOPED_TRACE(name);
        const Lines stored = Stored();
        long waits = -1;
        Lines boxes, storedUnderTheLock;
        std::string kept;
        bool openAfterRelease = true;
        test::WindowScript script;
        c.open(script, [&](QWidget& window) {
            if (c.ready) c.ready(window);
            {
                OtherProcessLock lock = Lock(c.hold.hold);
                ASSERT_TRUE(lock.Holds());
                waits = WaitsOf([&] { c.act(window); });
            }
            boxes = Prompts();
            storedUnderTheLock = Stored();
            if (c.kept) kept = c.kept(window);
            std::string shot = std::string(c.name) + " " + c.hold.name;
            std::replace(shot.begin(), shot.end(), ' ', '-');
            test::SaveScreenshot({&window}, "ReportWindows-under-a-lock-" + shot);
            if (c.opens != nullptr)
                script.When(c.opens, [](QWidget& opened) {
                    Find<QPushButton>(&opened, "btnCancel")->click();
                });
            c.act(window);
            openAfterRelease = window.isVisible();
        });
        EXPECT_EQ(boxes, Lines{c.failure});
        EXPECT_EQ(waits, 1);
        EXPECT_EQ(storedUnderTheLock, stored);
        EXPECT_EQ(Prompts(), Lines{});
        if (c.opens != nullptr) {
            const Lines& shown = script.Shown();
            EXPECT_NE(std::find(shown.begin(), shown.end(), c.opens), shown.end());
        } else {
            EXPECT_EQ(kept, c.keptText);
            EXPECT_FALSE(openAfterRelease);
            EXPECT_EQ(test::Rows(conn, c.storedSql), c.storedRows);
        }
        for (const char* sql : c.reset) conn->Execute(sql);
    }
}

/// The report windows on SQLite, where another program takes the database's
/// exclusive lock as a statement of a window begins.
class ReportWindowsLockedMidway : public ReportWindowsUnderALock {
  protected:
    /// Made before the main window opens its connection, which it watches.
    test::SqliteStatementStart start;
};

// Edit of the cycle editor's request, the lock taken as the request window
// reads the cycle's name, after the request was found: the reads wait for
// the lock once in all, one box says why after its prefix, and no request
// window opens; once the other program has let go, Edit opens it.
TEST_P(ReportWindowsLockedMidway, TheRequestWindowsReadsWaitOnceAndGiveTheLockSentence) {
    const Lines stored = Stored();
    long waits = -1;
    Lines boxes;
    std::unique_ptr<OtherProcessLock> lock;
    test::WindowScript script;
    OnTheCyclesRequest(script, [&](QWidget& editor) {
        start.Arm("SELECT ReportCycleName FROM", [&] {
            lock = std::make_unique<OtherProcessLock>(main->env.Database(),
                                                      std::vector<std::string>{"TAVOReportGroup"},
                                                      OtherProcessLock::Hold::Exclusive);
        });
        waits = WaitsOf([&] { Find<QPushButton>(&editor, "btnEdit")->click(); });
        boxes = Prompts();
        test::SaveScreenshot({&editor}, "FReportCycleMaint-request-read-under-a-lock");
        EXPECT_TRUE(lock != nullptr && lock->Holds());
        lock.reset();
        script.When("FReportDistRequest",
                    [](QWidget& request) { Find<QPushButton>(&request, "btnCancel")->click(); });
        Find<QPushButton>(&editor, "btnEdit")->click();
        Find<QPushButton>(&editor, "btnCancel")->click();
    });
    EXPECT_TRUE(start.Fired());
    EXPECT_EQ(boxes, Lines{"Unable to load report distribution request: " +
                           Sentence("the request could not be read. Try again when that program "
                                    "has finished.")});
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(script.Shown(),
              (Lines{"FReportCycleLstMaint", "FReportCycleMaint", "FReportDistRequest"}));
    EXPECT_EQ(Prompts(), Lines{});
    EXPECT_EQ(Stored(), stored);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ReportWindowsUnreadable);
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ReportWindowsOfNamedSessions);
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ReportEditorsUnreadable);
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(RequestWindowUnreadable);
INSTANTIATE_TEST_SUITE_P(Db, ReportWindowsOverASilentServer,
                         ::testing::Values(test::DbKind::PostgreSQL), test::DbKindParamName());
INSTANTIATE_TEST_SUITE_P(Db, ReportWindowsUnderALock, ::testing::Values(test::DbKind::SQLite),
                         test::DbKindParamName());
INSTANTIATE_TEST_SUITE_P(Db, ReportWindowsLockedMidway, ::testing::Values(test::DbKind::SQLite),
                         test::DbKindParamName());
INSTANTIATE_TEST_SUITE_P(Db, RequestRemovalUnderALock, ::testing::Values(test::DbKind::SQLite),
                         test::DbKindParamName());

}  // namespace
}  // namespace tavo

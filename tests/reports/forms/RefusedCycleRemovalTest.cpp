// The distribution cycle windows, opened through the main window, when a
// removal is refused: on SQLite another program holds the database with an
// exclusive lock (as a `sqlite3` shell with "BEGIN EXCLUSIVE" left open), on
// PostgreSQL the server ended the session (as a restarted server does). One
// box says why (the lock sentence, or the way back from a lost connection),
// the lists keep the rows and buttons they showed, the user's typing stays
// storable, and a removal waits for the other program once in all.

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "../ReportTestSupport.h"
#include "UnreadMainWindowTest.h"
#include "WindowOpeners.h"
#include "ado/Connection.h"
#include "host/Scripted.h"
#include "platform/EAdminTables.h"
#include "platform/MAdoHelper.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/SchemaTables.h"
#include "testsupport/SqliteStatementStart.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

using test::Find;
using Lines = std::vector<std::string>;

/// What the cycle editor's list and buttons show.
struct RequestList {
    Lines keys;
    bool edit = false;
    bool remove = false;
    bool ok = false;
    bool operator==(const RequestList&) const = default;
};

void PrintTo(const RequestList& list, std::ostream* os) {
    *os << ::testing::PrintToString(list.keys) << " Edit " << list.edit << " Remove " << list.remove
        << " OK " << list.ok;
}

RequestList RequestsOf(QWidget& editor) {
    RequestList shown;
    auto* list = Find<CKeyedList>(&editor, "lvwRequests");
    for (int r = 0; r < list->Count(); ++r) shown.keys.push_back(list->Key(r).toStdString());
    shown.edit = Find<QPushButton>(&editor, "btnEdit")->isEnabled();
    shown.remove = Find<QPushButton>(&editor, "btnRemove")->isEnabled();
    shown.ok = Find<QPushButton>(&editor, "btnOk")->isEnabled();
    return shown;
}

Lines KeysOf(const CKeyedList& list) {
    Lines keys;
    for (int r = 0; r < list.Count(); ++r) keys.push_back(list.Key(r).toStdString());
    return keys;
}

/// The main window over a database with the cycles 1 "PC1" (description
/// "Before", requests 1 of ANN for report 5 and 2 of BOB for report 6) and
/// 2 "PC2", the report 7 "Gamma" in no request, and the headline 1, with the
/// report windows registered.
class RefusedCycleRemoval : public test::UnreadMainWindowTest {
  protected:
    void SetUp() override {
        UnreadMainWindowTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        AddReportCatalogueWindows(main->controller.RegisteredWindows());
        AddReportDistributionWindows(main->controller.RegisteredWindows());
        std::vector<long> tables = test::DistributionTables();
        tables.insert(tables.end(), {EAdminTable_ReportGroup, EAdminTable_ReportToReportGroup,
                                     EAdminTable_Headline});
        test::CreateTables(conn, settings, tables);
        conn->Execute(
            "INSERT INTO TAVOReport (ReportID, ReportName, ReportFile) VALUES (5, 'Alpha', "
            "'a.rdl'), (6, 'Beta', 'b.rdl'), (7, 'Gamma', 'c.rdl')");
        conn->Execute(
            "INSERT INTO TAVOHeadline (HeadlineUID, HeadlineDate, Headline) VALUES (1, "
            "'2026-05-01 00:00:00', 'Closed on Friday')");
        conn->Execute(
            "INSERT INTO TAVOUser (UserID, UserFullName) VALUES ('ANN', 'Ann'), ('BOB', 'Bob')");
        conn->Execute(
            "INSERT INTO TAVOReportDistributionType (TypeID, TypeValue) VALUES (1, 'Mail')");
        conn->Execute(
            "INSERT INTO TAVOReportDistributionCycle (ReportCycleID, ReportCycleName, "
            "ReportCycleDescription, LinkType, UserSelectable) VALUES (1, 'PC1', 'Before', 1, 1), "
            "(2, 'PC2', '', 1, 1)");
        conn->Execute(
            "INSERT INTO TAVOReportDistribution (ReportCycleID, RequestID, UserID, ReportID, "
            "ReportFormat) VALUES (1, 1, 'ANN', 5, 1), (1, 2, 'BOB', 6, 1)");
        host.msgBox->shown.clear();
    }

    /// Keeps the database from being written until ReleaseLock: on SQLite
    /// another program's exclusive lock; on PostgreSQL the server ends the
    /// main window's session for good.
    void Unwritable() {
        MakeUnreadable({"TAVOReportDistribution"});
        if (sqlite) {
            ASSERT_NE(lock, nullptr);
            EXPECT_TRUE(lock->Holds());
        }
    }

    /// The stored cycles and requests, read on the test's own connection.
    Lines Stored() { return Stored({}); }
    /// The same, with the rows of `more` queries after them.
    Lines Stored(const std::vector<std::string>& more) {
        Lines rows;
        std::vector<std::string> queries{
            "SELECT ReportCycleID, ReportCycleName, ReportCycleDescription FROM "
            "TAVOReportDistributionCycle",
            "SELECT ReportCycleID, RequestID, UserID, ReportID FROM TAVOReportDistribution"};
        queries.insert(queries.end(), more.begin(), more.end());
        for (const std::string& sql : queries)
            for (std::string& row : test::Rows(outside, sql)) rows.push_back(std::move(row));
        return rows;
    }

    /// The boxes shown since the last call.
    Lines Prompts() {
        Lines prompts = host.msgBox->Prompts();
        host.msgBox->shown.clear();
        return prompts;
    }

    /// The one box of a refused step after its question: it begins with
    /// `prefix`; on SQLite the lock sentence with `outcome` follows, on
    /// PostgreSQL the reason and the way back from a lost connection. No
    /// box shows the driver's bare text.
    void ExpectOneRefusal(const Lines& boxes, const std::string& question,
                          const std::string& prefix, const std::string& outcome) {
        ASSERT_EQ(boxes.size(), 2u) << ::testing::PrintToString(boxes);
        EXPECT_EQ(boxes[0].rfind(question, 0), 0u) << boxes[0];
        const std::string& refusal = boxes[1];
        EXPECT_EQ(refusal.rfind(prefix, 0), 0u) << refusal;
        if (sqlite) {
            EXPECT_EQ(refusal, prefix +
                                   "Another program kept the database locked for writing longer "
                                   "than the data source's timeout; " +
                                   outcome);
        } else {
            EXPECT_NE(refusal.find(MAdoHelper::LostConnectionText()), std::string::npos) << refusal;
        }
    }

    /// "Report Distribution", Edit of PC1, and `inEditor` in the cycle
    /// editor, which it leaves.
    void InCycleEditor(test::WindowScript& script, const std::function<void(QWidget&)>& inEditor) {
        script.When("FReportCycleLstMaint", [](QWidget& list) {
            EXPECT_TRUE(Find<CKeyedList>(&list, "lvwMain")->SelectKey("ID#000000001"));
            Find<QPushButton>(&list, "btnEditReportCycle")->click();
            Find<QPushButton>(&list, "btnOK")->click();
        });
        script.When("FReportCycleMaint", [&](QWidget& editor) { inEditor(editor); });
        main->controller.NodeClick("KEY_MAINT_REPORTDISTRIBUTION");
    }

    const bool sqlite = OnSqlite();
    const Lines kBothRequests{"ID#000000001", "ID#000000002"};
};

// Open PC1, type a new description, select request 2 and remove it while the
// database cannot be written (Yes to the question): one box says why, the
// list keeps both requests with its buttons, and on SQLite, once the other
// program has let go, OK stores the cycle as typed. The removal waited for
// the other program once.
TEST_P(RefusedCycleRemoval, ARefusedRequestRemovalKeepsTheListAndTheTyping) {
    const Lines stored = Stored();
    Lines boxes;
    RequestList before, after;
    std::string description;
    long waits = -1;
    bool open = true;
    test::WindowScript script;
    InCycleEditor(script, [&](QWidget& editor) {
        auto* box = Find<QLineEdit>(&editor, "txtReportCycleDescription");
        box->selectAll();
        QTest::keyClicks(box, "Typed here");
        EXPECT_TRUE(Find<CKeyedList>(&editor, "lvwRequests")->SelectKey("ID#000000002"));
        before = RequestsOf(editor);
        Unwritable();
        host.msgBox->Answer(host::vbYes);
        const long waitsBefore = ado::Connection::LockWaitsGivenUp();
        Find<QPushButton>(&editor, "btnRemove")->click();
        waits = ado::Connection::LockWaitsGivenUp() - waitsBefore;
        boxes = Prompts();
        after = RequestsOf(editor);
        description = box->text().toStdString();
        test::SaveScreenshot({&editor},
                             "FReportCycleMaint-refused-removal-" + test::DbKindName(GetParam()));
        ReleaseLock();
        if (!sqlite) {
            Find<QPushButton>(&editor, "btnCancel")->click();
            return;
        }
        // No to the question whether a location link is to be added.
        host.msgBox->Answer(host::vbNo);
        Find<QPushButton>(&editor, "btnOk")->click();
        open = editor.isVisible();
        if (open) Find<QPushButton>(&editor, "btnCancel")->click();
    });
    EXPECT_EQ(script.Shown(), (Lines{"FReportCycleLstMaint", "FReportCycleMaint"}));
    ExpectOneRefusal(boxes, "Do you want to remove Report Distribution '000000002'",
                     "Unable to remove Report Distribution '000000002': ",
                     "the request was not removed. Remove it again when that program has "
                     "finished.");
    EXPECT_EQ(before, (RequestList{kBothRequests, true, true, true}));
    EXPECT_EQ(after, before);
    EXPECT_EQ(description, "Typed here");
    if (!sqlite) {
        EXPECT_EQ(Stored(), stored);
        return;
    }
    EXPECT_EQ(waits, 1);
    const Lines prompts = Prompts();
    ASSERT_EQ(prompts.size(), 1u) << ::testing::PrintToString(prompts);
    EXPECT_EQ(prompts[0].rfind("You need to include the &Location variable", 0), 0u) << prompts[0];
    EXPECT_FALSE(open);
    EXPECT_EQ(Stored(), (Lines{"1|PC1|Typed here|", "2|PC2||", "1|1|ANN|5|", "1|2|BOB|6|"}));
}

/// A list window opened through the main window, whose row `key` is removed
/// while the database cannot be written.
struct ListCase {
    const char* key;
    const char* window;
    const char* list;
    const char* remove;
    const char* close;
    const char* row;
    const char* question;
    const char* refusal;
    const char* outcome;
};

const ListCase kCycleList{"KEY_MAINT_REPORTDISTRIBUTION",
                          "FReportCycleLstMaint",
                          "lvwMain",
                          "btnRemoveReportCycle",
                          "btnOK",
                          "ID#000000001",
                          "Do you want to remove ReportCycle 'PC1' - 'Before'",
                          "Unable to remove ReportCycle 'PC1': ",
                          "the cycle was not removed. Remove it again when that program has "
                          "finished."};
const ListCase kReportList{"KEY_MAINT_REPORTLIST",
                           "FReportLstMaint",
                           "lvwMain",
                           "btnRemoveReport",
                           "btnOK",
                           "ID#000000007",
                           "Do you want to remove report 'Gamma'",
                           "Unable to remove report 'Gamma': ",
                           "the report was not removed. Remove it again when that program has "
                           "finished."};
const ListCase kHeadlineList{"KEY_MAINT_HEADLINE",
                             "FHeadlineLstMaint",
                             "lvwMain",
                             "btnRemove",
                             "btnOK",
                             "H#1",
                             "Do you want to remove the headline dated 5/1/2026 with the "
                             "headline of 'Closed on Friday'?",
                             "Unable to remove headline '1': ",
                             "the headline was not removed. Remove it again when that program "
                             "has finished."};

class RefusedListRemoval : public RefusedCycleRemoval {
  protected:
    /// Removes the case's row (Yes to the question) while the database
    /// cannot be written: one box says why, the list and the stored rows
    /// stay as they were, and the removal waited for the other program once.
    void RemoveUnwritable(const ListCase& c) {
        const std::vector<std::string> more{"SELECT ReportID, ReportName FROM TAVOReport",
                                            "SELECT HeadlineUID, Headline FROM TAVOHeadline"};
        const Lines stored = Stored(more);
        Lines boxes, before, after;
        long waits = -1;
        test::WindowScript script;
        script.When(c.window, [&](QWidget& window) {
            auto* list = Find<CKeyedList>(&window, c.list);
            EXPECT_TRUE(list->SelectKey(c.row));
            before = KeysOf(*list);
            Unwritable();
            host.msgBox->Answer(host::vbYes);
            const long waitsBefore = ado::Connection::LockWaitsGivenUp();
            Find<QPushButton>(&window, c.remove)->click();
            waits = ado::Connection::LockWaitsGivenUp() - waitsBefore;
            boxes = Prompts();
            after = KeysOf(*list);
            test::SaveScreenshot({&window}, std::string(c.window) + "-refused-removal-" +
                                                test::DbKindName(GetParam()));
            ReleaseLock();
            Find<QPushButton>(&window, c.close)->click();
        });
        main->controller.NodeClick(c.key);
        EXPECT_EQ(script.Shown(), Lines{c.window});
        ExpectOneRefusal(boxes, c.question, c.refusal, c.outcome);
        EXPECT_FALSE(before.empty());
        EXPECT_EQ(after, before);
        if (sqlite) {
            EXPECT_EQ(waits, 1);
        }
        EXPECT_EQ(Stored(more), stored);
    }
};

TEST_P(RefusedListRemoval, ARefusedCycleRemovalKeepsTheList) {
    RemoveUnwritable(kCycleList);
}

TEST_P(RefusedListRemoval, ARefusedReportRemovalKeepsTheList) {
    RemoveUnwritable(kReportList);
}

TEST_P(RefusedListRemoval, ARefusedHeadlineRemovalKeepsTheList) {
    RemoveUnwritable(kHeadlineList);
}

// The request list read again after the request window's OK while the
// database cannot be read: one box says why, and the list keeps the requests
// and the buttons it showed.
TEST_P(RefusedCycleRemoval, ARefillThatCannotReadKeepsTheRequestsAndButtons) {
    const Lines stored = Stored();
    Lines boxes;
    RequestList before, after;
    test::WindowScript script;
    InCycleEditor(script, [&](QWidget& editor) {
        EXPECT_TRUE(Find<CKeyedList>(&editor, "lvwRequests")->SelectKey("ID#000000001"));
        before = RequestsOf(editor);
        script.When("FReportDistRequest", [&](QWidget& request) {
            Find<QPushButton>(&request, "btnOk")->click();
            Unwritable();
        });
        Find<QPushButton>(&editor, "btnEdit")->click();
        boxes = Prompts();
        after = RequestsOf(editor);
        test::SaveScreenshot({&editor},
                             "FReportCycleMaint-unread-refill-" + test::DbKindName(GetParam()));
        ReleaseLock();
        Find<QPushButton>(&editor, "btnCancel")->click();
    });
    EXPECT_EQ(script.Shown(),
              (Lines{"FReportCycleLstMaint", "FReportCycleMaint", "FReportDistRequest"}));
    ASSERT_EQ(boxes.size(), 1u) << ::testing::PrintToString(boxes);
    const std::string prefix = "Unable to load Report Distribution list: ";
    EXPECT_EQ(boxes[0].rfind(prefix, 0), 0u) << boxes[0];
    if (sqlite) {
        EXPECT_EQ(boxes[0], prefix +
                                "Another program kept the database locked for writing longer "
                                "than the data source's timeout; the requests could not be "
                                "read. Try again when that program has finished.");
    } else {
        EXPECT_NE(boxes[0].find(MAdoHelper::LostConnectionText()), std::string::npos) << boxes[0];
    }
    EXPECT_EQ(before, (RequestList{kBothRequests, true, true, true}));
    EXPECT_EQ(after, before);
    EXPECT_EQ(Stored(), stored);
}

// Two requests removed without a question each, the second in the list
// refused (by a trigger of the test): one box, and the list shows the stored
// requests at once, without the first and with the second, though it is not
// read again.
TEST_P(RefusedCycleRemoval, ARequestRemovedBeforeARefusalLeavesTheList) {
    // Makes the removal of request `id` fail.
    const auto refuse = [&](const std::string& id) {
        if (sqlite) {
            conn->Execute(
                "CREATE TRIGGER refuse_request BEFORE DELETE ON TAVOReportDistribution WHEN "
                "old.RequestID = " +
                id + " BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
            return;
        }
        conn->Execute(
            "CREATE FUNCTION refuse_request() RETURNS trigger LANGUAGE plpgsql AS 'BEGIN RAISE "
            "EXCEPTION ''refused by the test''; END'");
        conn->Execute(
            "CREATE TRIGGER refuse_request BEFORE DELETE ON TAVOReportDistribution FOR EACH ROW "
            "WHEN (OLD.RequestID = " +
            id + ") EXECUTE FUNCTION refuse_request()");
    };
    Lines keys, boxes;
    RequestList after;
    test::WindowScript script;
    InCycleEditor(script, [&](QWidget& editor) {
        auto* list = Find<CKeyedList>(&editor, "lvwRequests");
        keys = KeysOf(*list);
        ASSERT_EQ(keys.size(), 2u);
        refuse(list->Value(1, 0));
        list->selectAll();
        // No: the two are removed without a question each.
        host.msgBox->Answer(host::vbNo);
        Find<QPushButton>(&editor, "btnRemove")->click();
        boxes = Prompts();
        after = RequestsOf(editor);
        Find<QPushButton>(&editor, "btnCancel")->click();
    });
    ASSERT_EQ(keys.size(), 2u);
    ASSERT_EQ(boxes.size(), 2u) << ::testing::PrintToString(boxes);
    EXPECT_EQ(boxes[0], "Would you like to confirm deleting each Report Distribution request?");
    EXPECT_EQ(
        boxes[1].rfind("Unable to remove Report Distribution '" + keys[1].substr(3) + "': ", 0), 0u)
        << boxes[1];
    EXPECT_NE(boxes[1].find("refused by the test"), std::string::npos) << boxes[1];
    EXPECT_EQ(after, (RequestList{{keys[1]}, true, true, true}));
    const Lines requests = Stored();
    const std::string refused = keys[1] == "ID#000000001" ? "1|1|ANN|5|" : "1|2|BOB|6|";
    EXPECT_EQ(requests, (Lines{"1|PC1|Before|", "2|PC2||", refused}));
}

/// The cycle editor on SQLite, where another program takes the database's
/// exclusive lock as the request list is read again after a removal.
class RefillAfterRemoval : public RefusedCycleRemoval {
  protected:
    /// Made before the main window opens its connection, which it watches.
    test::SqliteStatementStart refill;
};

// Both requests of PC1 removed (No: without a question each), the removals
// stored; as the list is read again, another program holds the database.
// One box says why; the list shows no request, and Edit, Remove and OK are
// off, so a cycle without requests is not confirmed with OK once the other
// program has let go.
TEST_P(RefillAfterRemoval, AnEmptiedListThatCannotBeReadAgainTurnsItsButtonsOff) {
    Lines boxes;
    RequestList before, after;
    long waits = -1;
    bool open = false;
    test::WindowScript script;
    InCycleEditor(script, [&](QWidget& editor) {
        auto* box = Find<QLineEdit>(&editor, "txtReportCycleDescription");
        box->selectAll();
        QTest::keyClicks(box, "Typed here");
        Find<CKeyedList>(&editor, "lvwRequests")->selectAll();
        before = RequestsOf(editor);
        refill.Arm("TAVOReportDistribution INNER JOIN", [&] { Unwritable(); });
        host.msgBox->Answer(host::vbNo);
        const long waitsBefore = ado::Connection::LockWaitsGivenUp();
        Find<QPushButton>(&editor, "btnRemove")->click();
        waits = ado::Connection::LockWaitsGivenUp() - waitsBefore;
        boxes = Prompts();
        after = RequestsOf(editor);
        test::SaveScreenshot({&editor}, "FReportCycleMaint-emptied-list-unread");
        ReleaseLock();
        // No to the question whether a location link is to be added, should
        // OK ask it.
        host.msgBox->Answer(host::vbNo);
        Find<QPushButton>(&editor, "btnOk")->click();
        open = editor.isVisible();
        if (open) Find<QPushButton>(&editor, "btnCancel")->click();
    });
    EXPECT_TRUE(refill.Fired());
    EXPECT_EQ(before, (RequestList{kBothRequests, true, true, true}));
    ASSERT_EQ(boxes.size(), 2u) << ::testing::PrintToString(boxes);
    EXPECT_EQ(boxes[0], "Would you like to confirm deleting each Report Distribution request?");
    EXPECT_EQ(boxes[1],
              "Unable to load Report Distribution list: Another program kept the database locked "
              "for writing longer than the data source's timeout; the requests could not be "
              "read. Try again when that program has finished.");
    EXPECT_EQ(waits, 1);
    EXPECT_EQ(after, (RequestList{{}, false, false, false}));
    EXPECT_TRUE(open);
    EXPECT_EQ(Stored(), (Lines{"1|PC1|Before|", "2|PC2||"}));
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(RefusedCycleRemoval);
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(RefusedListRemoval);
INSTANTIATE_TEST_SUITE_P(Db, RefillAfterRemoval, ::testing::Values(test::DbKind::SQLite),
                         test::DbKindParamName());

}  // namespace
}  // namespace tavo

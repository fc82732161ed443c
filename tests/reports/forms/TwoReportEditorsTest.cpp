// The report distribution, headline and report editors, opened through the
// main window, while another administrator changes or removes the same row on
// a connection or in a program of his own.

#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../ReportTestSupport.h"
#include "ConnectedMainWindow.h"
#include "WindowOpeners.h"
#include "ado/Connection.h"
#include "ado/Transaction.h"
#include "host/Scripted.h"
#include "reports/CTableReport.h"
#include "reports/CTableReportDistribution.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/LockWaiter.h"
#include "testsupport/SchemaTables.h"
#include "testsupport/TestChild.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

using test::Find;
using Rows = std::vector<std::string>;

class TwoReportEditors : public test::MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        if (IsSkipped()) return;
        AddReportDistributionWindows(main->controller.RegisteredWindows());
        AddReportCatalogueWindows(main->controller.RegisteredWindows());
        std::vector<long> tables = test::DistributionTables();
        tables.push_back(EAdminTable_Headline);
        test::CreateTables(conn, settings, tables);
        store.SetAdoConnectionRef(conn);
        store.SetConfigSettingsRef(settings.get());
        conn->Execute(
            "INSERT INTO TAVOReport (ReportID, ReportName, ReportFile, "
            "ReportDescription) VALUES (3, 'Invoice', 'inv.rpt', 'Monthly invoice')");
        conn->Execute("INSERT INTO TAVOUser (UserID, UserFullName) VALUES ('ANN', 'Ann')");
        conn->Execute(
            "INSERT INTO TAVOReportDistributionType (TypeID, TypeValue) VALUES (1, 'Mail')");
        ASSERT_TRUE(store.AddReportCycle("Monthly", cycle)) << store.LastErrorMessage();
        // The body names the link, so OK asks nothing.
        conn->Execute(
            "UPDATE TAVOReportDistributionCycle SET EmailText = 'See &Location', "
            "EmailAdminAddress = 'admin@example.com'");
        ASSERT_TRUE(store.UpdateReportDistribution(cycle, 1, "ANN", "", 3, 1));
        conn->Execute(
            "INSERT INTO TAVOHeadline (HeadlineUID, HeadlineDate, Headline, "
            "HeadlineLink) VALUES (1, '2026-01-05 00:00:00', 'Closed', 'http://a')");
        otherConn = main->env.Database().Open();
        host.msgBox->shown.clear();
    }

    /// "Report Distribution", Edit of the cycle, and `inEditor` on the cycle
    /// editor with the script that answers the windows it opens.
    void EditCycle(const std::function<void(QWidget&, test::WindowScript&)>& inEditor) {
        test::WindowScript script;
        script.When("FReportCycleLstMaint", [](QWidget& list) {
            Find<CKeyedList>(&list, "lvwMain")->SelectRow(0);
            Find<QPushButton>(&list, "btnEditReportCycle")->click();
            Find<QPushButton>(&list, "btnOK")->click();
        });
        script.When("FReportCycleMaint", [&](QWidget& editor) { inEditor(editor, script); });
        main->controller.NodeClick("KEY_MAINT_REPORTDISTRIBUTION");
    }
    /// Opens the list of `key`, selects the row `row`, clicks `edit` and runs
    /// `inEditor` on the editor `editorName`.
    void EditFromList(const char* key, const char* listName, const char* row, const char* edit,
                      const char* editorName, const std::function<void(QWidget&)>& inEditor) {
        test::WindowScript script;
        script.When(listName, [&](QWidget& list) {
            EXPECT_TRUE(Find<CKeyedList>(&list, "lvwMain")->SelectKey(row));
            script.When(editorName, inEditor);
            Find<QPushButton>(&list, edit)->click();
            Find<QPushButton>(&list, "btnOK")->click();
        });
        main->controller.NodeClick(key);
    }
    /// Clicks OK; when the editor refused, notes it and leaves it with Cancel.
    static void OkOrCancel(QWidget& editor, bool& stayedOpen) {
        Find<QPushButton>(&editor, "btnOk")->click();
        stayedOpen = editor.isVisible();
        if (stayedOpen) Find<QPushButton>(&editor, "btnCancel")->click();
    }
    Rows Query(const std::string& sql) { return test::Rows(conn, sql); }
    Rows Prompts() const { return host.msgBox->Prompts(); }

    CTableReportDistribution store;
    std::shared_ptr<ado::Connection> otherConn;
    int32_t cycle = 0;
};

// A changes the subject while B changes the mail server: both stand, and the
// administrator's address the editor does not show stays as stored.
TEST_P(TwoReportEditors, ACycleEditKeepsWhatAnotherAdministratorChanged) {
    bool stayedOpen = true;
    EditCycle([&](QWidget& editor, test::WindowScript&) {
        otherConn->Execute("UPDATE TAVOReportDistributionCycle SET MailServer = 'smtp.example'");
        Find<QLineEdit>(&editor, "txtEmailSubject")->setText("Your reports");
        test::SaveScreenshot({&editor}, "FReportCycleMaint-another-administrator");
        OkOrCancel(editor, stayedOpen);
    });
    EXPECT_FALSE(stayedOpen);
    EXPECT_TRUE(Prompts().empty()) << Prompts().at(0);
    EXPECT_EQ(Query("SELECT EmailSubject, MailServer, EmailAdminAddress, EmailText FROM "
                    "TAVOReportDistributionCycle"),
              Rows{"Your reports|smtp.example|admin@example.com|See &Location|"});
}

// B removes the cycle while A edits it: OK says so and writes nothing; Add
// of a request saves the cycle first, is refused the same way, and adds no
// request to the removed cycle.
TEST_P(TwoReportEditors, ACycleRemovedMeanwhileGetsNothingWrittenOrAdded) {
    const std::string gone = "Unable to update report cycle: Report cycle " +
                             std::to_string(cycle) + " no longer exists.";
    bool stayedOpen = false;
    EditCycle([&](QWidget& editor, test::WindowScript&) {
        otherConn->Execute("DELETE FROM TAVOReportDistribution");
        otherConn->Execute("DELETE FROM TAVOReportDistributionCycle");
        Find<QLineEdit>(&editor, "txtEmailSubject")->setText("Your reports");
        Find<QPushButton>(&editor, "btnAdd")->click();
        OkOrCancel(editor, stayedOpen);
    });
    EXPECT_EQ(Prompts(), (Rows{gone, gone}));
    EXPECT_TRUE(stayedOpen);
    for (const char* table : {"TAVOReportDistributionCycle", "TAVOReportDistribution"})
        EXPECT_EQ(Query(std::string("SELECT COUNT(*) FROM ") + table), Rows{"0|"}) << table;
}

// B removes request 1 while A's request window shows it: OK says so and does
// not bring it back.
TEST_P(TwoReportEditors, ARequestRemovedMeanwhileIsNotBroughtBack) {
    bool stayedOpen = false;
    EditCycle([&](QWidget& editor, test::WindowScript& script) {
        EXPECT_TRUE(Find<CKeyedList>(&editor, "lvwRequests")->SelectKey("ID#000000001"));
        script.When("FReportDistRequest", [&](QWidget& request) {
            QApplication::processEvents();
            otherConn->Execute("DELETE FROM TAVOReportDistribution");
            OkOrCancel(request, stayedOpen);
        });
        Find<QPushButton>(&editor, "btnEdit")->click();
        Find<QPushButton>(&editor, "btnCancel")->click();
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(Prompts(), Rows{"Unable to update report cycle: Request 1 of report cycle " +
                              std::to_string(cycle) + " no longer exists."});
    EXPECT_EQ(Query("SELECT COUNT(*) FROM TAVOReportDistribution"), Rows{"0|"});
}

// A chooses "Rpt Ten" (report 10) in a request window; B removes that
// report, which no request names yet; A's OK says so and stores nothing: the
// window stays open, its report box read again without report 10 and on the
// window's own report, and the cycle editor lists the requests as stored.
// Alike for a new request (Add) and for the stored request 1, whose report 3
// A changes.
TEST_P(TwoReportEditors, ARequestForAReportRemovedMeanwhileIsNotStored) {
    test::CreateTables(conn, settings,
                       {EAdminTable_ReportToReportGroup, EAdminTable_ReportCustomFields});
    CConfigSettings otherSettings;
    otherSettings.SetConnectionString(main->env.DatabaseConnectionString());
    CTableReport others;
    others.SetAdoConnectionRef(otherConn);
    others.SetConfigSettingsRef(&otherSettings);
    for (const bool added : {true, false}) {
        SCOPED_TRACE(added ? "Add" : "Edit of request 1");
        conn->Execute(
            "INSERT INTO TAVOReport (ReportID, ReportName, ReportFile) VALUES (10, 'Rpt Ten', "
            "'ten.rdl')");
        host.msgBox->shown.clear();
        bool stayedOpen = false;
        Rows offered;
        std::string chosen;
        Rows listed;
        EditCycle([&](QWidget& editor, test::WindowScript& script) {
            script.When("FReportDistRequest", [&](QWidget& request) {
                QApplication::processEvents();
                auto* reports = Find<QComboBox>(&request, "cmbReport");
                reports->setCurrentIndex(reports->findData(QString("10")));
                ASSERT_EQ(reports->currentData().toString(), QString("10"));
                EXPECT_TRUE(others.RemoveReport(10)) << others.LastErrorMessage();
                Find<QPushButton>(&request, "btnOk")->click();
                stayedOpen = request.isVisible();
                for (int i = 0; i < reports->count(); ++i)
                    offered.push_back(reports->itemData(i).toString().toStdString());
                chosen = reports->currentData().toString().toStdString();
                test::SaveScreenshot({&request}, added ? "FReportDistRequest-add-removed-report"
                                                       : "FReportDistRequest-removed-report");
                if (stayedOpen) Find<QPushButton>(&request, "btnCancel")->click();
            });
            auto* requests = Find<CKeyedList>(&editor, "lvwRequests");
            if (!added) {
                EXPECT_TRUE(requests->SelectKey("ID#000000001"));
            }
            Find<QPushButton>(&editor, added ? "btnAdd" : "btnEdit")->click();
            for (int r = 0; r < requests->Count(); ++r)
                listed.push_back(requests->Value(r, 0) + "|" + requests->Value(r, 2));
            Find<QPushButton>(&editor, "btnCancel")->click();
        });
        EXPECT_EQ(Prompts(), Rows{"Unable to update report cycle: Report 10 does not exist."});
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(offered, Rows{"3"});
        EXPECT_EQ(chosen, "3");
        EXPECT_EQ(listed, Rows{"1|inv.rpt - Invoice"});
        EXPECT_EQ(Query("SELECT RequestID, ReportID FROM TAVOReportDistribution"), Rows{"1|3|"});
    }
}

/// Another administrator's program, started by a HeldByChild: removes the
/// report cycle TAVO_CYCLE_REMOVER_ID of the database TAVO_CYCLE_REMOVER
/// (a connection string; TAVO_CYCLE_REMOVER_KIND names the product) and
/// keeps its transaction open, holding the cycle's row, until its parent
/// waits for that lock or lets go; then commits.
TEST(CycleRemoverOfAnotherProgram, RemovesTheCycleOnceItsParentWaits) {
    const char* connection = std::getenv("TAVO_CYCLE_REMOVER");
    if (!test::HeldByChild::InChild() || !connection)
        GTEST_SKIP() << "runs only as the other program of TwoReportEditors";
    const test::DbKind kind = std::string(std::getenv("TAVO_CYCLE_REMOVER_KIND")) == "SQLite"
                                  ? test::DbKind::SQLite
                                  : test::DbKind::PostgreSQL;
    host::ScopedScriptedHost host;
    auto conn = std::make_shared<ado::Connection>();
    conn->Open(connection);
    CConfigSettings settings;
    settings.SetConnectionString(connection);
    CTableReportDistribution store;
    store.SetAdoConnectionRef(conn);
    store.SetConfigSettingsRef(&settings);
    ado::Transaction removal(*conn);
    if (!store.RemoveReportCycle(std::atoi(std::getenv("TAVO_CYCLE_REMOVER_ID")))) {
        test::HeldByChild::ChildFailed(store.LastErrorMessage());
        FAIL() << store.LastErrorMessage();
    }
    test::HeldByChild::ChildHolds();
    const pid_t parent = getppid();
    test::HeldByChild::WaitWhileChildHolds([&] { return test::WaitsForLock(kind, *conn, parent); });
    removal.commit();
}

// B's program removes the cycle, its transaction still open, while A saves a
// request of the cycle in the request window: A's OK waits for B, then says
// that the cycle is gone and stores nothing, and the window stays open. Alike
// for a new request (Add) and for the stored request 1, whose user A changes.
TEST_P(TwoReportEditors, ARequestSavedWhileAnotherProgramRemovesTheCycleIsRefused) {
    conn->Execute("INSERT INTO TAVOUser (UserID, UserFullName) VALUES ('BOB', 'Bob')");
    for (const bool added : {true, false}) {
        SCOPED_TRACE(added ? "Add" : "Edit of request 1");
        if (!added) {
            ASSERT_TRUE(store.AddReportCycle("Weekly", cycle)) << store.LastErrorMessage();
            ASSERT_TRUE(store.UpdateReportDistribution(cycle, 1, "ANN", "", 3, 1));
        }
        host.msgBox->shown.clear();
        bool stayedOpen = false;
        EditCycle([&](QWidget& editor, test::WindowScript& script) {
            script.When("FReportDistRequest", [&](QWidget& request) {
                QApplication::processEvents();
                auto* users = Find<QComboBox>(&request, "cmbUser");
                users->setCurrentIndex(users->findText("BOB"));
                test::HeldByChild removal(
                    "CycleRemoverOfAnotherProgram.RemovesTheCycleOnceItsParentWaits",
                    {"TAVO_CYCLE_REMOVER=" + main->env.DatabaseConnectionString(),
                     "TAVO_CYCLE_REMOVER_KIND=" + test::DbKindName(GetParam()),
                     "TAVO_CYCLE_REMOVER_ID=" + std::to_string(cycle)});
                EXPECT_TRUE(removal.Holds()) << removal.Failure();
                Find<QPushButton>(&request, "btnOk")->click();
                stayedOpen = request.isVisible();
                test::SaveScreenshot({&request}, added ? "FReportDistRequest-add-cycle-removed"
                                                       : "FReportDistRequest-cycle-removed");
                removal.Release();
                if (stayedOpen) Find<QPushButton>(&request, "btnCancel")->click();
            });
            if (!added) {
                EXPECT_TRUE(Find<CKeyedList>(&editor, "lvwRequests")->SelectKey("ID#000000001"));
            }
            Find<QPushButton>(&editor, added ? "btnAdd" : "btnEdit")->click();
            Find<QPushButton>(&editor, "btnCancel")->click();
        });
        EXPECT_EQ(Prompts(), Rows{"Unable to update report cycle: Report cycle " +
                                  std::to_string(cycle) + " no longer exists."});
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(Query("SELECT COUNT(*) FROM TAVOReportDistributionCycle"), Rows{"0|"});
        EXPECT_EQ(Query("SELECT ReportCycleID, RequestID, UserID FROM TAVOReportDistribution "
                        "WHERE ReportCycleID NOT IN (SELECT ReportCycleID FROM "
                        "TAVOReportDistributionCycle)"),
                  Rows{});
    }
}

// A changes a headline's text while B changes its link, then B removes it
// while A edits it again.
TEST_P(TwoReportEditors, AHeadlineEditKeepsTheOthersChangeAndIsNotWrittenOnceRemoved) {
    bool stayedOpen = true;
    const auto edit = [&](const std::function<void()>& meanwhile) {
        EditFromList("KEY_MAINT_HEADLINE", "FHeadlineLstMaint", "H#1", "btnEdit", "FHeadlineMaint",
                     [&](QWidget& editor) {
                         meanwhile();
                         Find<QLineEdit>(&editor, "txtHeadline")->setText("Closed early");
                         OkOrCancel(editor, stayedOpen);
                     });
    };
    edit([&] { otherConn->Execute("UPDATE TAVOHeadline SET HeadlineLink = 'http://b'"); });
    EXPECT_FALSE(stayedOpen);
    EXPECT_TRUE(Prompts().empty()) << Prompts().at(0);
    EXPECT_EQ(Query("SELECT Headline, HeadlineLink FROM TAVOHeadline"),
              Rows{"Closed early|http://b|"});

    edit([&] { otherConn->Execute("DELETE FROM TAVOHeadline"); });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(Prompts(), Rows{"Unable to update headline : Headline ID#1 no longer exists."});
    EXPECT_EQ(Query("SELECT COUNT(*) FROM TAVOHeadline"), Rows{"0|"});
}

// The report editor likewise: A's description and B's name both stand; a
// report removed meanwhile is not written.
TEST_P(TwoReportEditors, AReportEditKeepsTheOthersChangeAndIsNotWrittenOnceRemoved) {
    bool stayedOpen = true;
    const auto edit = [&](const std::function<void()>& meanwhile) {
        EditFromList(
            "KEY_MAINT_REPORTLIST", "FReportLstMaint", "ID#000000003", "btnEditReport",
            "FReportMaint", [&](QWidget& editor) {
                meanwhile();
                Find<QLineEdit>(&editor, "txtReportDescription")->setText("Invoice of the month");
                OkOrCancel(editor, stayedOpen);
            });
    };
    edit([&] { otherConn->Execute("UPDATE TAVOReport SET ReportName = 'Invoices'"); });
    EXPECT_FALSE(stayedOpen);
    EXPECT_TRUE(Prompts().empty()) << Prompts().at(0);
    EXPECT_EQ(Query("SELECT ReportName, ReportDescription FROM TAVOReport"),
              Rows{"Invoices|Invoice of the month|"});

    edit([&] { otherConn->Execute("DELETE FROM TAVOReport"); });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(Prompts(), Rows{"Unable to update report : Report 3 no longer exists."});
    EXPECT_EQ(Query("SELECT COUNT(*) FROM TAVOReport"), Rows{"0|"});
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(TwoReportEditors);

}  // namespace
}  // namespace tavo

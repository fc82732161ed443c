#include <algorithm>
#include <functional>
#include <tuple>
#include <utility>

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>

#include <gtest/gtest.h>

#include "ConnectedMainWindow.h"
#include "WindowOpeners.h"
#include "ado/Connection.h"
#include "host/Scripted.h"
#include "reports/CTableReportDistribution.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/SchemaTables.h"
#include "testsupport/TempDir.h"
#include "../ReportTestSupport.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

using test::Find;

/// The main window connected to a database with the distribution tables, on
/// SQLite and on PostgreSQL, with the distribution windows registered: the
/// tests open "Report Distribution" as the administrator does.
class DistributionFromTheMainWindow : public test::MainWindowTest {
  protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        if (IsSkipped()) return;
        AddReportDistributionWindows(main->controller.RegisteredWindows());
        test::CreateTables(conn, settings, test::DistributionTables());
        store.SetAdoConnectionRef(conn);
        store.SetConfigSettingsRef(settings.get());
        host.msgBox->shown.clear();
    }

    /// "Report Distribution", Edit of the first cycle, Edit of its request 1,
    /// and `inRequest` in the request window, which it leaves with `leave`
    /// ("btnOk" or "btnCancel"); the cycle editor is left with Cancel.
    void EditRequest(const std::function<void(QWidget&)>& inRequest, const char* leave) {
        EditRequest([&](QWidget& request, test::WindowScript&) { inRequest(request); }, leave);
    }
    /// The same, `inRequest` given the script, for the windows it opens.
    void EditRequest(const std::function<void(QWidget&, test::WindowScript&)>& inRequest,
                     const char* leave) {
        test::WindowScript script;
        script.When("FReportCycleLstMaint", [](QWidget& list) {
            Find<CKeyedList>(&list, "lvwMain")->SelectRow(0);
            Find<QPushButton>(&list, "btnEditReportCycle")->click();
            Find<QPushButton>(&list, "btnOK")->click();
        });
        script.When("FReportCycleMaint", [](QWidget& editor) {
            EXPECT_TRUE(Find<CKeyedList>(&editor, "lvwRequests")->SelectKey("ID#000000001"));
            Find<QPushButton>(&editor, "btnEdit")->click();
            Find<QPushButton>(&editor, "btnCancel")->click();
        });
        script.When("FReportDistRequest", [&](QWidget& request) {
            QApplication::processEvents();
            inRequest(request, script);
            Find<QPushButton>(&request, leave)->click();
        });
        main->controller.NodeClick("KEY_MAINT_REPORTDISTRIBUTION");
    }

    /// The report `reportId` (`name`, `file`), the user ANN, the type 1 and
    /// the cycle "Monthly" with request 1 of ANN for that report: the cycle's
    /// id (0, after a failed assertion, when it could not be stored).
    int32_t MonthlyRequestOf(int32_t reportId, const std::string& name, const std::string& file) {
        conn->Execute("INSERT INTO TAVOReport (ReportID, ReportName, ReportFile) VALUES (" +
                      std::to_string(reportId) + ", '" + name + "', '" + file + "')");
        conn->Execute("INSERT INTO TAVOUser (UserID, UserFullName) VALUES ('ANN', 'Ann')");
        conn->Execute(
            "INSERT INTO TAVOReportDistributionType (TypeID, TypeValue) VALUES (1, 'Mail')");
        int32_t cycle = 0;
        EXPECT_TRUE(store.AddReportCycle("Monthly", cycle)) << store.LastErrorMessage();
        EXPECT_TRUE(store.UpdateReportDistribution(cycle, 1, "ANN", "", reportId, 1))
            << store.LastErrorMessage();
        return cycle;
    }

    CTableReportDistribution store;
};

// A report name of 128 characters (the longest the catalogue keeps), a long
// file name and a long cycle name are cut in their boxes: the request window
// opens at the width it has while every name is short, OK and Cancel on the
// screen, and the whole entry is in the box's tooltip.
TEST_P(DistributionFromTheMainWindow, TheRequestWindowKeepsItsWidthForALongReportName) {
    const int32_t cycle = MonthlyRequestOf(3, "Short", "s.rdl");
    ASSERT_GT(cycle, 0);

    const auto openRequest = [&](const std::function<void(QWidget&)>& inRequest) {
        EditRequest(inRequest, "btnCancel");
    };
    int designed = 0;
    openRequest([&](QWidget& request) { designed = request.width(); });

    const std::string name = "Quarterly " + std::string(118, 'Q');
    ASSERT_EQ(name.size(), 128u);
    const std::string file = std::string(60, 'f') + ".rdl";
    conn->Execute("INSERT INTO TAVOReport (ReportID, ReportName, ReportFile) VALUES (4, '" + name +
                  "', '" + file + "')");
    conn->Execute("UPDATE TAVOReportDistributionCycle SET ReportCycleName = 'Monthly " +
                  std::string(100, 'M') + "'");
    ASSERT_TRUE(store.UpdateReportDistribution(cycle, 1, "ANN", "", 4, 1));
    int width = 0;
    std::string tip, chosen;
    bool onScreen = false, cut = false;
    openRequest([&](QWidget& request) {
        width = request.width();
        const QRect screen = request.screen()->availableGeometry();
        onScreen = screen.contains(request.frameGeometry());
        for (const char* button : {"btnOk", "btnCancel"}) {
            auto* b = Find<QPushButton>(&request, button);
            onScreen = onScreen && screen.contains(QRect(b->mapToGlobal(QPoint(0, 0)), b->size()));
        }
        auto* reports = Find<QComboBox>(&request, "cmbReport");
        chosen = reports->currentText().toStdString();
        tip = reports->toolTip().toStdString();
        cut = reports->width() <
              QFontMetrics(reports->font()).horizontalAdvance(reports->currentText());
        test::SaveScreenshot({&request}, "FReportDistRequest-long-report-name");
    });
    const std::string entry = "4 - " + file + " - " + name;
    EXPECT_EQ(chosen, entry);
    EXPECT_EQ(tip, entry);
    EXPECT_TRUE(cut);
    EXPECT_GT(designed, 0);
    EXPECT_EQ(width, designed);
    EXPECT_TRUE(onScreen);
    EXPECT_TRUE(host.msgBox->shown.empty());
}

// A user whose id was stored with a blank before ids were trimmed is a user
// of his own in the request window: each user is one entry of the user box,
// the request's own user is the one chosen, and OK stores the id of the
// entry chosen, his or the other's, as it is stored.
TEST_P(DistributionFromTheMainWindow, TheUserBoxKeepsAUserStoredWithABlankApart) {
    conn->Execute(
        "INSERT INTO TAVOReport (ReportID, ReportName, ReportFile) VALUES (3, 'Short', "
        "'s.rdl')");
    conn->Execute("INSERT INTO TAVOReportDistributionType (TypeID, TypeValue) VALUES (1, 'Mail')");
    conn->Execute("INSERT INTO TAVOUser (UserID, UserFullName) VALUES ('carol', 'Carol New')");
    // Only SQLite keeps a trailing blank apart: PostgreSQL pads CHAR columns.
    std::vector<std::string> older{" carol"};
    if (GetParam() == test::DbKind::SQLite) older.push_back("carol ");
    for (std::size_t i = 0; i < older.size(); ++i)
        conn->Execute("INSERT INTO TAVOUser (UserID, UserFullName) VALUES ('" + older[i] +
                      "', 'Carol Blank " + std::to_string(i + 1) + "')");
    int32_t cycle = 0;
    ASSERT_TRUE(store.AddReportCycle("Monthly", cycle)) << store.LastErrorMessage();

    // In the request window `choose` picks an entry of the user box (-1:
    // none) and OK stores the request; the box's entries and the one it
    // opened on are kept.
    const auto editRequest = [&](const std::function<int(QComboBox&)>& choose) {
        std::vector<std::string> entries;
        std::string chosen;
        EditRequest(
            [&](QWidget& request) {
                auto* users = Find<QComboBox>(&request, "cmbUser");
                for (int i = 0; i < users->count(); ++i)
                    entries.push_back(users->itemText(i).toStdString());
                chosen = users->currentText().toStdString();
                const int pick = choose(*users);
                if (pick >= 0) users->setCurrentIndex(pick);
                test::SaveScreenshot({&request}, "FReportDistRequest-user-stored-with-a-blank");
            },
            "btnOk");
        std::sort(entries.begin(), entries.end());
        return std::pair{entries, chosen};
    };
    // The stored id with its blanks (a CHAR column's padding taken off).
    const std::string stored = "SELECT '[' || UserID || ']' FROM TAVOReportDistribution";
    const auto text = [](const std::string& id, const std::string& name) {
        return "'" + id + "' - " + name;
    };
    std::vector<std::string> all{text("carol", "Carol New")};
    for (std::size_t i = 0; i < older.size(); ++i)
        all.push_back(text(older[i], "Carol Blank " + std::to_string(i + 1)));
    std::sort(all.begin(), all.end());

    for (std::size_t i = 0; i < older.size(); ++i) {
        SCOPED_TRACE("'" + older[i] + "'");
        const std::string own = text(older[i], "Carol Blank " + std::to_string(i + 1));
        ASSERT_TRUE(store.UpdateReportDistribution(cycle, 1, older[i], "", 3, 1));
        // His request opens on him, and OK keeps him.
        auto [entries, chosen] = editRequest([](QComboBox&) { return -1; });
        EXPECT_EQ(entries, all);
        EXPECT_EQ(chosen, own);
        EXPECT_EQ(test::Rows(conn, stored), std::vector<std::string>{"[" + older[i] + "]|"});
        // The other carol chosen is the one stored.
        std::tie(entries, chosen) = editRequest([&](QComboBox& users) {
            return users.findText(QString::fromStdString(text("carol", "Carol New")));
        });
        EXPECT_EQ(chosen, own);
        EXPECT_EQ(test::Rows(conn, stored), std::vector<std::string>{"[carol]|"});
    }
    EXPECT_TRUE(host.msgBox->shown.empty());
}

// The stored parameter values cannot be read again right after the
// parameter window listed them (on PostgreSQL every read of the table fails
// for that moment, as while another program has it renamed away): OK says
// why it stores nothing, stays open, and the region another administrator
// stored meanwhile stays, as does every other stored value.
TEST_P(DistributionFromTheMainWindow, ParametersWhoseStoredValuesWereNotReadAreNotStored) {
    if (GetParam() != test::DbKind::PostgreSQL)
        GTEST_SKIP() << "only PostgreSQL lets a test fail the reads that follow the list";
    test::TempDir root;
    const std::unique_ptr<test::CurrentFolder> here = test::InvoiceDefinition(root, *conn);
    const int32_t cycle = MonthlyRequestOf(3, "Invoice", "inv.rdl");
    ASSERT_GT(cycle, 0);
    ASSERT_TRUE(store.UpdateReportParameters(cycle, 0, 3, "InvoiceLevel", "5"));
    ASSERT_TRUE(store.UpdateReportParameters(cycle, 0, 3, "Region", "North"));
    const std::string rows =
        "SELECT RequestID, ParmName, ParmValue FROM TAVOParmRows ORDER BY ParmName";
    std::string box;
    bool open = false;
    EditRequest(
        [&](QWidget& request, test::WindowScript& script) {
            // The rows move to TAVOParmRows behind a view of the old name, whose
            // third and fourth reads, the two after the list's, fail.
            conn->Execute("ALTER TABLE TAVOReportDistributionParm RENAME TO TAVOParmRows");
            conn->Execute("CREATE SEQUENCE TAVOParmReads");
            conn->Execute(
                "CREATE FUNCTION TAVOParmReadable() RETURNS boolean LANGUAGE plpgsql AS $$ "
                "BEGIN IF nextval('TAVOParmReads') IN (3, 4) THEN RAISE EXCEPTION 'relation "
                "\"tavoreportdistributionparm\" does not exist'; END IF; RETURN true; END $$");
            conn->Execute(
                "CREATE VIEW TAVOReportDistributionParm AS SELECT * FROM TAVOParmRows WHERE "
                "(SELECT TAVOParmReadable())");
            script.When("FReportDistParms", [&](QWidget& parameters) {
                auto* grid = Find<QTableWidget>(&parameters, "grdParms");
                ASSERT_EQ(grid->rowCount(), 2);
                EXPECT_EQ(grid->item(1, 1)->text().toStdString(), "North");
                grid->item(0, 1)->setText("7");
                std::shared_ptr<ado::Connection> other = main->env.Database().Open();
                other->Execute(
                    "UPDATE TAVOParmRows SET ParmValue = 'South' WHERE ParmName = 'Region'");
                other->Close();
                Find<QPushButton>(&parameters, "btnOk")->click();
                open = parameters.isVisible();
                const std::vector<std::string> prompts = host.msgBox->Prompts();
                box = prompts.empty() ? std::string() : prompts.front();
                test::SaveScreenshot({&request, &parameters}, "FReportDistParms-values-not-read");
                Find<QPushButton>(&parameters, "btnCancel")->click();
            });
            Find<QPushButton>(&request, "btnParmsAllUsers")->click();
        },
        "btnCancel");
    EXPECT_EQ(box.rfind("Unable to update report parameters: The stored value of parameter "
                        "'InvoiceLevel' could not be read when the window was filled, so "
                        "nothing was stored: ",
                        0),
              0u)
        << box;
    EXPECT_NE(box.find("tavoreportdistributionparm"), std::string::npos) << box;
    EXPECT_TRUE(open);
    EXPECT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(test::Rows(conn, rows),
              (std::vector<std::string>{"0|InvoiceLevel|5|", "0|Region|South|"}));
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(DistributionFromTheMainWindow);

}  // namespace
}  // namespace tavo

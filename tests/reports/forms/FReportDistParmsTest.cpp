/*
 * Checks the rules that decide which parameter rows are written, and then the parameter window
 * that edits them. The rules are tested alone, without a database. The window tests set up a
 * report definition, a report and a cycle, load the grid with RefreshParms, change cells, click a
 * button and read the stored parameters back. Request 0 holds the defaults for all users, while
 * another request number holds overrides. The last two tests change the database over a second
 * connection between load and OK, so their order of steps is what they are about.
 */
#include "reports/forms/CFReportDistParms.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include <filesystem>

#include <gtest/gtest.h>

#include "../ReportTestSupport.h"
#include "ado/Connection.h"
#include "host/Scripted.h"
#include "reports/CTableReportDistribution.h"
#include "reports/forms/CParmGridRules.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/SchemaTables.h"
#include "testsupport/TempDir.h"

namespace tavo {
namespace {

using test::Find;

TEST(CParmGridRules, TheModeDecidesWhichRowsOkWrites) {
    // One row with blanks around both parts, one with a value of blanks only and one with an empty
    // value, so trimming and skipping are both covered.
    const std::vector<CParmGridRules::Row> grid{{" YEAR ", " 2026 "}, {"Client", "  "}, {"X", ""}};
    EXPECT_FALSE(CParmGridRules::OverrideMode(0));
    EXPECT_TRUE(CParmGridRules::OverrideMode(3));
    // Defaults keep all three rows, since a blank default is a value too; it is only trimmed.
    const auto defaults = CParmGridRules::RowsToWrite(0, grid);
    ASSERT_EQ(defaults.size(), 3u);
    EXPECT_EQ(defaults[0].name, "YEAR");
    EXPECT_EQ(defaults[0].value, "2026");
    EXPECT_EQ(defaults[1].value, "");
    // Overrides drop rows whose value is blank after trimming, which leaves only YEAR.
    const auto overrides = CParmGridRules::RowsToWrite(3, grid);
    ASSERT_EQ(overrides.size(), 1u);
    EXPECT_EQ(overrides[0].name, "YEAR");
    EXPECT_EQ(CParmGridRules::FrameCaption(0, "inv.rdl"),
              "Set default parameters for all users of report inv.rdl");
    EXPECT_EQ(CParmGridRules::FrameCaption(2, "inv.rdl"),
              "Set optional override parameters for user or user group");
}

class ParameterWindow : public test::DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped()) return;
        settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(db->ConnectionString());
        test::CreateTables(conn, settings,
                           {EAdminTable_Config, EAdminTable_ConfigOptions, EAdminTable_Report,
                            EAdminTable_ReportDistributionCycle, EAdminTable_ReportDistribution,
                            EAdminTable_ReportDistributionParm});
        here = test::InvoiceDefinition(root, *conn);
        conn->Execute(
            "INSERT INTO TAVOReport (ReportID, ReportName, ReportFile) VALUES "
            "(1, 'Invoice', 'inv.rdl')");
        store.SetAdoConnectionRef(conn);
        store.SetConfigSettingsRef(settings.get());
        int32_t id = 0;
        // The first cycle stored gets ID 1, the number the tests pass to RefreshParms.
        ASSERT_TRUE(store.AddReportCycle("Monthly", id));
        window.AdoConnectionRef(conn);
        window.ConfigSettingsRef(settings);
    }
    QTableWidget* Grid() { return Find<QTableWidget>(window.Widget(), "grdParms"); }
    // Column 0 holds the parameter name and column 1 its value. The row must already be in the
    // grid.
    void SetValue(int row, const char* value) { Grid()->item(row, 1)->setText(value); }
    void Click(const char* name) { Find<QPushButton>(window.Widget(), name)->click(); }
    std::vector<std::string> Stored() {
        return test::Rows(conn,
                          "SELECT RequestID, ParmName, ParmValue FROM "
                          "TAVOReportDistributionParm");
    }

    test::TempDir root;
    // Declared after root, so it is destroyed before the temporary folder it was made with.
    std::unique_ptr<test::CurrentFolder> here;
    host::ScopedScriptedHost host;
    std::shared_ptr<CConfigSettings> settings;
    CTableReportDistribution store;
    CFReportDistParms window;
};

TEST_P(ParameterWindow, DefaultsAreAllWrittenWithTheInvoiceLevelOne) {
    // The arguments are cycle 1, request 0 and report 1. Request 0 selects the defaults.
    ASSERT_TRUE(window.RefreshParms(1, 0, 1));
    QWidget* w = window.Widget();
    EXPECT_EQ(w->windowTitle().toStdString(), "Report Distribution Request Parameters");
    EXPECT_EQ(Find<QGroupBox>(w, "fraParameters")->title().toStdString(),
              "Set default parameters for all users of report inv.rdl");
    EXPECT_EQ(Find<QLabel>(w, "lblReportName")->text().toStdString(), "inv.rdl - Invoice");
    EXPECT_EQ(Find<QLabel>(w, "lblReportCycleName")->text().toStdString(), "Monthly");
    // No controls folder beside the administration folder: the full list.
    EXPECT_FALSE(Find<QLabel>(w, "lblDisclaimer")->isHidden());
    ASSERT_EQ(Grid()->rowCount(), 2);
    // Nothing is stored yet, so this 1 does not come from the parameter table.
    EXPECT_EQ(Grid()->item(0, 1)->text().toStdString(), "1");
    // The cursor never rests on a name.
    Grid()->setCurrentCell(1, 0);
    EXPECT_EQ(Grid()->currentColumn(), 1);
    w->show();
    test::SaveScreenshot({w}, "FReportDistParms");
    Click("btnOk");
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(window.UserCancel());
    // The untouched grid is written in full, and Region gets a row with an empty value.
    EXPECT_EQ(Stored(), (std::vector<std::string>{"0|InvoiceLevel|1|", "0|Region||"}));
}

TEST_P(ParameterWindow, OverridesSkipBlankRowsAndRemoveAllAsksFirst) {
    // Gives request 3 a stored Region before the window loads, so the blank entered later has
    // something it could wrongly overwrite.
    ASSERT_TRUE(store.UpdateReportParameters(1, 3, 1, "Region", "North"));
    ASSERT_TRUE(window.RefreshParms(1, 3, 1));
    EXPECT_EQ(Find<QGroupBox>(window.Widget(), "fraParameters")->title().toStdString(),
              "Set optional override parameters for user or user group");
    // InvoiceLevel has no override yet. Its cell stays empty and does not show the 1 that appears
    // when defaults are edited.
    EXPECT_EQ(Grid()->item(0, 1)->text().toStdString(), "");
    SetValue(0, " 2 ");
    SetValue(1, "  ");
    Click("btnOk");
    // " 2 " is stored trimmed. The blank Region row is skipped, which neither empties nor deletes
    // the stored North.
    EXPECT_EQ(Stored(), (std::vector<std::string>{"3|InvoiceLevel|2|", "3|Region|North|"}));

    // No keeps the stored values and drops the grid's edits.
    SetValue(0, "edited");
    host.msgBox->Answer(host::vbNo);
    Click("btnRemoveAll");
    // The second button is the default one, so pressing Enter without reading does not remove the
    // values.
    EXPECT_EQ(host.msgBox->shown.back().style & host::vbDefaultButton2, host::vbDefaultButton2);
    EXPECT_EQ(Grid()->item(0, 1)->text().toStdString(), "2");
    host.msgBox->Answer(host::vbYes);
    Click("btnRemoveAll");
    EXPECT_TRUE(Stored().empty());
    // Removing also reloads the grid, so Region no longer shows North.
    EXPECT_EQ(Grid()->item(1, 1)->text().toStdString(), "");
}

TEST_P(ParameterWindow, ARefusedRowLeavesEveryStoredValueAndTheWindowOpen) {
    ASSERT_TRUE(store.UpdateReportParameters(1, 0, 1, "InvoiceLevel", "5"));
    // Region has no stored row and must be inserted, which the trigger refuses. InvoiceLevel is an
    // ordinary change that would succeed alone.
    conn->Execute(
        "CREATE TRIGGER RefuseRegion BEFORE INSERT ON TAVOReportDistributionParm "
        "WHEN NEW.ParmName = 'Region' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    ASSERT_TRUE(window.RefreshParms(1, 0, 1));
    window.Widget()->show();
    SetValue(0, "7");
    Click("btnOk");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt.rfind("Unable to update report parameters: ", 0), 0u);
    EXPECT_TRUE(window.Widget()->isVisible());
    // InvoiceLevel is still 5 and not 7: the rows are saved together or not at all.
    EXPECT_EQ(Stored(), std::vector<std::string>{"0|InvoiceLevel|5|"});
}

TEST_P(ParameterWindow, AReportThatCannotBeReadKeepsTheWindowClosed) {
    // No report 9 is stored, so this fails at the report itself, before its parameters matter.
    EXPECT_FALSE(window.RefreshParms(1, 0, 9));
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt.rfind("Unable to get report: ", 0), 0u);
    // The report can now be read, but its definition file does not exist, which leads to the
    // second kind of failure.
    conn->Execute("UPDATE TAVOReport SET ReportFile = 'gone.rdl'");
    EXPECT_FALSE(window.RefreshParms(1, 0, 1));
    EXPECT_EQ(host.msgBox->shown[1].prompt,
              "Unable to get parameters: \r\nUnable to retrieve report: " +
                  (root / "Reports").string() + "/");
}

// A cycle whose name cannot be read (here: one removed meanwhile) keeps the
// window closed, as a report that cannot be read does, instead of showing
// the parameters under no cycle.
TEST_P(ParameterWindow, ACycleThatCannotBeReadKeepsTheWindowClosed) {
    conn->Execute("DELETE FROM TAVOReportDistributionCycle");
    EXPECT_FALSE(window.RefreshParms(1, 0, 1));
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    const std::string prompt = host.msgBox->shown[0].prompt;
    EXPECT_EQ(prompt.rfind("Unable to get report cycle: ", 0), 0u) << prompt;
    // The prompt must go on after its fixed beginning, so a failure without a reason is caught
    // here.
    EXPECT_GT(prompt.size(), std::string("Unable to get report cycle: ").size()) << prompt;
    EXPECT_EQ(host.msgBox->shown[0].style & host::vbCritical, host::vbCritical);
}

INSTANTIATE_TEST_SUITE_P(Db, ParameterWindow, ::testing::Values(test::DbKind::SQLite),
                         test::DbKindParamName());

/// The parameter window on both products, while another administrator
/// stores parameters of the same report on a connection of his own.
class ParameterWindowOfTwo : public ParameterWindow {};

// A changes the invoice level while B stores a region: both stand, and a
// parameter nobody changed is not written again.
TEST_P(ParameterWindowOfTwo, OkWritesOnlyTheValuesItsAdministratorChanged) {
    // Both parameters are stored before the window loads, so it has a loaded value for each to
    // compare with at OK.
    ASSERT_TRUE(store.UpdateReportParameters(1, 0, 1, "InvoiceLevel", "1"));
    ASSERT_TRUE(store.UpdateReportParameters(1, 0, 1, "Region", ""));
    ASSERT_TRUE(window.RefreshParms(1, 0, 1));
    std::shared_ptr<ado::Connection> other = db->Open();
    // Runs after the load, so the grid still shows an empty Region while the table already has
    // North.
    other->Execute(
        "UPDATE TAVOReportDistributionParm SET ParmValue = 'North' WHERE ParmName = "
        "'Region'");
    window.Widget()->show();
    SetValue(0, "2");
    Click("btnOk");
    EXPECT_FALSE(window.Widget()->isVisible());
    // Writing every row would have put the empty Region from the grid back over North.
    EXPECT_EQ(Stored(), (std::vector<std::string>{"0|InvoiceLevel|2|", "0|Region|North|"}));
    EXPECT_TRUE(host.msgBox->shown.empty());
}

// The cycle is removed while A edits its parameters: nothing is stored for
// the cycle that is gone.
TEST_P(ParameterWindowOfTwo, NoParameterIsStoredForARemovedCycle) {
    ASSERT_TRUE(window.RefreshParms(1, 0, 1));
    std::shared_ptr<ado::Connection> other = db->Open();
    // Deleted after RefreshParms has succeeded, so only the save can notice that the cycle is
    // gone.
    other->Execute("DELETE FROM TAVOReportDistributionCycle");
    window.Widget()->show();
    SetValue(0, "2");
    Click("btnOk");
    // The refused save keeps the window open with the typed value, and the prompt names the cycle
    // by its number.
    EXPECT_TRUE(window.Widget()->isVisible());
    test::SaveScreenshot({window.Widget()}, "FReportDistParms-cycle-removed");
    EXPECT_EQ(host.msgBox->Prompts(),
              std::vector<std::string>{
                  "Unable to update report parameters: Report cycle 1 no longer exists."});
    EXPECT_TRUE(Stored().empty());
}

// Only these two tests run on both database kinds; the ones of the base fixture stay with SQLite,
// whose trigger syntax they use.
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ParameterWindowOfTwo);

}  // namespace
}  // namespace tavo

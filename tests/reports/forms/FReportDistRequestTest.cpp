/*
 * Tests the choice of report, recipient and format for a report cycle's distribution request,
 * first as plain functions and then in the window. The function tests pass lists and a stored
 * value, and check which entry is chosen and what would be written back. The window tests run on a
 * database: the fixture fills the tables and adds a cycle, RefreshDistribution loads a request
 * into the boxes, and btnOk stores it. Store, window and queries share one connection, so a row
 * written through one is seen by the others.
 */
#include "reports/forms/CFReportDistRequest.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "../ReportTestSupport.h"
#include "ado/Connection.h"
#include "host/Scripted.h"
#include "reports/CTableReportDistribution.h"
#include "reports/forms/CDistRequestChoices.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/SchemaTables.h"
#include "testsupport/TempDir.h"

namespace tavo {
namespace {

using test::Find;
using Entry = CDistRequestChoices::Entry;

TEST(CDistRequestChoices, FormatsKeepTheirTypeIds) {
    const std::vector<Entry> types{{"Attachment", "2"}, {"Link", "4"}, {"Excel", "7"}};
    // Position and type id differ: id 7 is the third entry, so chosen is 2, and FormatToWrite must
    // turn 2 back into 7.
    auto box = CDistRequestChoices::Formats(types, 7);
    EXPECT_EQ(box.chosen, 2);
    EXPECT_EQ(CDistRequestChoices::FormatToWrite(box), 7);
    box = CDistRequestChoices::Formats(types, 0);  // 0 counts as 1: none has it
    EXPECT_EQ(box.chosen, -1);
    EXPECT_EQ(CDistRequestChoices::FormatToWrite(box), 0);
    // Setting chosen by hand stands for a user's pick: index 1 is "Link", so its id 4 is written.
    box.chosen = 1;
    EXPECT_EQ(CDistRequestChoices::FormatToWrite(box), 4);
}

TEST(CDistRequestChoices, AStoredIdThatIsNoLongerListedIsKept) {
    // Trailing blanks in the stored id do not count, so "BOB  " finds "BOB" at index 1 and adds no
    // entry.
    auto box = CDistRequestChoices::Ids({"ANN", "BOB"}, "BOB  ");
    EXPECT_EQ(box.chosen, 1);
    // An id missing from the list is added as a third entry and chosen, so saving the request
    // again keeps it.
    box = CDistRequestChoices::Ids({"ANN", "BOB"}, "GONE");
    ASSERT_EQ(box.entries.size(), 3u);
    EXPECT_EQ(CDistRequestChoices::ChosenValue(box), "GONE");
    // An empty stored id chooses the first entry; with no entries either, as below, nothing is
    // chosen and the index is -1.
    box = CDistRequestChoices::Ids({"ANN", "BOB"}, "");
    EXPECT_EQ(CDistRequestChoices::ChosenValue(box), "ANN");
    box = CDistRequestChoices::Ids({}, "");
    EXPECT_EQ(box.chosen, -1);
    EXPECT_EQ(CDistRequestChoices::Refusal(CDistRequestChoices::Reports({{"1", "a.rdl", "A"}}, 0),
                                           box, /*group=*/true),
              "There is no user group to send to: the User group box is empty.");
    // Both boxes are empty here and the text names the report, so the report is checked before the
    // recipient.
    EXPECT_EQ(CDistRequestChoices::Refusal(CDistRequestChoices::Reports({}, 0), box, false),
              "There is no report to send: the Report box is empty.");
}

// Each user is his own entry, found by the id the request holds: its own
// key first, then the key a CHAR column's padding hides, then the one key
// that differs only by letter case; any other id stays an entry of its own.
TEST(CDistRequestChoices, TheRequestsUserChoosesHisOwnEntry) {
    const std::vector<CDistRequestChoices::User> users{
        {" carol", "Carol Blank"}, {"ann", ""}, {"carol", "Carol New"}, {"carol ", ""}};
    struct Case {
        const char* stored;
        const char* chosen;
        std::size_t entries;
    };
    // " carol   " loses only its trailing blanks, giving " carol". "ANN" has the single match
    // "ann". "CAROL" gets a fifth entry, because both "carol" and "carol " match it once case and
    // padding are ignored.
    for (const Case& c :
         {Case{"carol ", "carol ", 4}, Case{" carol   ", " carol", 4}, Case{"ANN", "ann", 4},
          Case{"CAROL", "CAROL", 5}, Case{"gone", "gone", 5}, Case{"", " carol", 4}}) {
        SCOPED_TRACE(std::string("'") + c.stored + "'");
        const auto box = CDistRequestChoices::Users(users, c.stored);
        EXPECT_EQ(CDistRequestChoices::ChosenValue(box), c.chosen);
        EXPECT_EQ(box.entries.size(), c.entries);
    }
    // Entries that would show one text show the stored id and the full name.
    std::vector<std::string> texts;
    for (const auto& entry : CDistRequestChoices::Users(users, "").entries)
        texts.push_back(entry.text);
    // The quotes make the blanks in the ids visible. An entry without a full name shows its id
    // alone, and "ann", which resembles no other entry, needs no quotes.
    EXPECT_EQ(texts, (std::vector<std::string>{"' carol' - Carol Blank", "ann",
                                               "'carol' - Carol New", "'carol '"}));
}

TEST(CDistRequestChoices, ReportsReadIdFileAndName) {
    const auto box =
        CDistRequestChoices::Reports({{"3", "a.rdl", "Alpha"}, {"12", "sales.rpt", "Sales"}}, 12);
    EXPECT_EQ(box.entries[1].text, "12 - sales.rpt - Sales");
    EXPECT_EQ(CDistRequestChoices::ChosenValue(box), "12");
}

class RequestWindow : public test::DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // A skip in the base SetUp returns only from that function, so this one must stop by
        // itself before it uses the connection.
        if (IsSkipped()) return;
        settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(db->ConnectionString());
        test::CreateTables(conn, settings, test::DistributionTables());
        // The type ids have gaps and leave out 1, so a mix-up of list index and type id shows, and
        // a new request finds no format to preselect.
        for (const char* sql :
             {"INSERT INTO TAVOReport (ReportID, ReportName, ReportFile) VALUES (3, 'Beta', "
              "'b.rdl')",
              "INSERT INTO TAVOReport (ReportID, ReportName, ReportFile) VALUES (12, 'Alpha', "
              "'a.rdl')",
              "INSERT INTO TAVOUser (UserID, UserFullName) VALUES ('ANN', 'Ann')",
              "INSERT INTO TAVOUser (UserID, UserFullName) VALUES ('BOB', 'Bob')",
              "INSERT INTO TAVOUserGroup (GroupID, GroupFullName) VALUES ('OPS', 'Ops')",
              "INSERT INTO TAVOReportDistributionType (TypeID, TypeValue) VALUES (2, 'Mail')",
              "INSERT INTO TAVOReportDistributionType (TypeID, TypeValue) VALUES (4, 'Link')",
              "INSERT INTO TAVOReportDistributionType (TypeID, TypeValue) VALUES (7, 'Excel')"}) {
            conn->Execute(sql);
        }
        // The report's definition, where the parameter window reads it.
        root.Write("a.rdl",
                   "<Report xmlns=\"http://schemas.microsoft.com/sqlserver/reporting/"
                   "2016/01/reportdefinition\"/>");
        const std::string folder = root.path().string() + "/";
        // Emptying the table first leaves exactly one configuration row after the insert, whatever
        // it held before.
        conn->Execute("DELETE FROM TAVOConfig");
        conn->Execute(
            "INSERT INTO TAVOConfig (LocationCustomReports, LocationStandardReports) "
            "VALUES ('" +
            folder + "', '" + folder + "')");
        store.SetAdoConnectionRef(conn);
        store.SetConfigSettingsRef(settings.get());
        int32_t id = 0;
        // The tests address this cycle as 1, the id they expect for the first cycle in an empty
        // table.
        ASSERT_TRUE(store.AddReportCycle("Monthly", id));
        window.AdoConnectionRef(conn);
        window.ConfigSettingsRef(settings);
    }
    QComboBox* Combo(const char* name) { return Find<QComboBox>(window.Widget(), name); }
    void Click(const char* name) { Find<QPushButton>(window.Widget(), name)->click(); }
    // Each row comes back as its values, each followed by "|", with NULL as "<NULL>". The query
    // has no ORDER BY, so expect at most one row or add one.
    std::vector<std::string> Requests() {
        return test::Rows(conn,
                          "SELECT RequestID, UserID, GroupID, ReportID, ReportFormat FROM "
                          "TAVOReportDistribution");
    }

    // Members are destroyed in reverse order: the window and the store go before settings, to
    // which the store was given a raw pointer.
    test::TempDir root;
    host::ScopedScriptedHost host;
    std::shared_ptr<CConfigSettings> settings;
    CTableReportDistribution store;
    CFReportDistRequest window;
};

TEST_P(RequestWindow, ARemovedUserIsKeptAndTheFormatsTypeIdIsWritten) {
    // "GONE" has no row in TAVOUser, so the window must show the user from the request itself.
    ASSERT_TRUE(store.UpdateReportDistribution(1, 1, "GONE", "", 3, 4));
    ASSERT_TRUE(window.RefreshDistribution(1, 1));
    QWidget* w = window.Widget();
    EXPECT_EQ(w->windowTitle().toStdString(), "Report Cycle Distribution Request");
    EXPECT_EQ(Find<QLabel>(w, "lblReportCycleName")->text().toStdString(), "Monthly");
    EXPECT_EQ(Combo("cmbUser")->currentText().toStdString(), "GONE");
    EXPECT_EQ(Combo("cmbReportFormat")->currentText().toStdString(), "Link");
    EXPECT_EQ(Combo("cmbReport")->currentText().toStdString(), "3 - b.rdl - Beta");
    EXPECT_FALSE(Combo("cmbUserGroup")->isEnabled());
    EXPECT_EQ(Find<QPushButton>(w, "btnParmsByUser")->text().toStdString(),
              "Set optional override parameters for this user");
    w->show();
    test::SaveScreenshot({w}, "FReportDistRequest");
    // Index 2 is "Excel" with type id 7; the row read back below must hold 7, not 2.
    Combo("cmbReportFormat")->setCurrentIndex(2);
    Click("btnOk");
    EXPECT_FALSE(window.UserCancel());
    EXPECT_EQ(Requests(), std::vector<std::string>{"1|GONE|<NULL>|3|7|"});
}

TEST_P(RequestWindow, AGroupRequestAndTheParameterButtonsRequestIds) {
    // No request 5 is stored, so the window starts with defaults: the first report in the box,
    // which is 12 "Alpha" although 3 is the lower id.
    ASSERT_TRUE(window.RefreshDistribution(1, 5));
    EXPECT_EQ(Combo("cmbReport")->currentText().toStdString(), "12 - a.rdl - Alpha");
    EXPECT_EQ(Combo("cmbReportFormat")->currentIndex(), -1);  // no type 1
    Find<QRadioButton>(window.Widget(), "chkUser(1)")->click();
    EXPECT_FALSE(Combo("cmbUser")->isEnabled());
    EXPECT_EQ(Find<QPushButton>(window.Widget(), "btnParmsByUser")->text().toStdString(),
              "Set optional override parameters for this user group");

    test::WindowScript script;
    // The handlers are queued in the order of the clicks below: the button for all users passes
    // request id 0, the other one this request's id 5.
    for (const char* expected : {"0", "5"}) {
        script.When("FReportDistParms", [expected](QWidget& parms) {
            EXPECT_EQ(Find<QLabel>(&parms, "lblRequestID")->text().toStdString(), expected);
            EXPECT_EQ(Find<QLabel>(&parms, "lblReportID")->text().toStdString(), "12");
            Find<QPushButton>(&parms, "btnCancel")->click();
        });
    }
    Click("btnParmsAllUsers");
    Click("btnParmsByUser");
    Click("btnOk");
    // With no format chosen, 0 is stored; the user column is NULL because the request goes to the
    // group.
    EXPECT_EQ(Requests(), std::vector<std::string>{"5|<NULL>|OPS|12|0|"});
}

TEST_P(RequestWindow, AFailedSaveKeepsTheWindowOpen) {
    ASSERT_TRUE(window.RefreshDistribution(1, 2));
    window.Widget()->show();
    // The table is dropped only after the request has loaded, so it is the save that fails.
    conn->Execute("DROP TABLE TAVOReportDistribution");
    Click("btnOk");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    // Only the start of the prompt is compared, since the rest depends on the error reported.
    EXPECT_EQ(host.msgBox->shown[0].prompt.rfind("Unable to update report cycle: ", 0), 0u);
    EXPECT_TRUE(window.Widget()->isVisible());
    EXPECT_EQ(Combo("cmbUser")->currentText().toStdString(), "ANN");
    Click("btnCancel");
    EXPECT_TRUE(window.UserCancel());
}

INSTANTIATE_TEST_SUITE_P(Db, RequestWindow, ::testing::Values(test::DbKind::SQLite),
                         test::DbKindParamName());

}  // namespace
}  // namespace tavo

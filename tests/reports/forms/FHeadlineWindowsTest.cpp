/*
 * Drives the headline list window and the editor it opens, and checks the table and the list after
 * each action. The fixture stores three headlines through CTableHeadline and gives the same
 * connection and settings to the list. The editor opens and closes within a click on the list's
 * buttons, so a test registers what to do in it with WindowScript, and queues message box answers,
 * before it clicks. The results can then be read as soon as the click returns.
 */
#include "reports/forms/CFHeadlineLstMaint.h"

#include <QAction>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "ado/Connection.h"
#include "host/Scripted.h"
#include "reports/CTableHeadline.h"
#include "reports/forms/CFHeadlineMaint.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/SchemaTables.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

using test::Find;

class HeadlineWindows : public test::DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        if (IsSkipped()) return;
        settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(db->ConnectionString());
        test::CreateTables(conn, settings, {EAdminTable_Headline});
        store.SetAdoConnectionRef(conn);
        store.SetConfigSettingsRef(settings.get());
        // Stored out of date order on purpose: UID 1 is May 3, UID 2 is May 1 and UID 3 is May 2.
        // Newest first is therefore 1, 3, 2, which no sorting by UID would give.
        for (const auto& [day, text] :
             std::vector<std::pair<int, std::string>>{{3, "Third"}, {1, "First"}, {2, "Second"}}) {
            int32_t id = 0;
            ASSERT_TRUE(store.AddHeadline(id, vb::MakeDate(2026, 5, day), text, "link " + text));
        }
        list.AdoConnectionRef(conn);
        list.ConfigSettingsRef(settings);
    }
    CKeyedList* List() { return Find<CKeyedList>(list.Widget(), "lvwMain"); }
    void Click(const char* name) { Find<QPushButton>(list.Widget(), name)->click(); }
    std::vector<std::string> Headlines() {
        // Each row comes back as its column values, each followed by a bar, as in "First|".
        return test::Rows(conn, "SELECT Headline FROM TAVOHeadline");
    }
    std::vector<std::string> Prompts() const { return host.msgBox->Prompts(); }

    host::ScopedScriptedHost host;
    // Declared before the store, which is given a plain pointer to it, so the settings are
    // destroyed after the store.
    std::shared_ptr<CConfigSettings> settings;
    CTableHeadline store;
    CFHeadlineLstMaint list;
};

TEST_P(HeadlineWindows, ListsNewestFirstAndEditsThroughTheEditor) {
    ASSERT_TRUE(list.RefreshList());
    QWidget* window = list.Widget();
    EXPECT_EQ(window->windowTitle().toStdString(), "Web Reporting Headline Maintenance");
    CKeyedList* lvw = List();
    ASSERT_EQ(lvw->Count(), 3);
    EXPECT_EQ(lvw->Key(0).toStdString(), "H#1");
    EXPECT_EQ(lvw->Text(0, 1).toStdString(), "5/3/2026");
    EXPECT_EQ(lvw->Text(2, 2).toStdString(), "First");
    EXPECT_EQ(lvw->SelectedRow(), 0);
    window->show();
    test::SaveScreenshot({window}, "FHeadlineLstMaint");

    lvw->SelectRow(1);  // "Second", key 3
    // The step has to be registered before btnEdit is clicked, because the editor runs inside that
    // click.
    test::WindowScript script;
    script.When("FHeadlineMaint", [](QWidget& editor) {
        EXPECT_EQ(editor.windowTitle().toStdString(), "Headline Maintenance");
        EXPECT_EQ(Find<QLabel>(&editor, "lblHeadlineUID")->text().toStdString(), "3");
        EXPECT_EQ(Find<QLineEdit>(&editor, "txtHeadline")->text().toStdString(), "Second");
        EXPECT_EQ(Find<QLineEdit>(&editor, "txtHeadline")->maxLength(), 255);
        // The outer blanks must be gone from the stored text and the apostrophe must survive the
        // trip through SQL.
        Find<QLineEdit>(&editor, "txtHeadline")->setText("  It's edited  ");
        // June 1 makes this headline the newest, so the refilled list has to move it from row 1 to
        // row 0.
        Find<QDateEdit>(&editor, "dtpHeadlineDate")->setDate(QDate(2026, 6, 1));
        test::SaveScreenshot({&editor}, "FHeadlineMaint");
        Find<QPushButton>(&editor, "btnOk")->click();
    });
    Click("btnEdit");
    EXPECT_EQ(test::Rows(conn, "SELECT Headline FROM TAVOHeadline WHERE HeadlineUID = 3"),
              std::vector<std::string>{"It's edited|"});
    EXPECT_EQ(lvw->Key(0).toStdString(), "H#3");
    // The selection follows the key and not the row number: the edited headline was selected in
    // row 1 and is still selected in row 0.
    EXPECT_EQ(lvw->SelectedKey().toStdString(), "H#3");
}

TEST_P(HeadlineWindows, AnAddedHeadlineGoesAgainOnCancelAndOnTheCloseBox) {
    ASSERT_TRUE(list.RefreshList());
    test::WindowScript script;
    // Two steps for the same window name are used up one per opening: the first Add ends with the
    // Cancel button, the second with the close box.
    script.When("FHeadlineMaint",
                [](QWidget& editor) { Find<QPushButton>(&editor, "btnCancel")->click(); });
    script.When("FHeadlineMaint", [](QWidget& editor) { editor.close(); });
    Click("btnAdd");
    Click("btnAdd");
    // Three in the table and three in the list, so both cancelled headlines are gone from each.
    EXPECT_EQ(Headlines().size(), 3u);
    EXPECT_EQ(List()->Count(), 3);

    script.When("FHeadlineMaint", [](QWidget& editor) {
        // The cancelled headlines left no number taken: the highest stored UID is 3, so the next
        // one is 4.
        EXPECT_EQ(Find<QLabel>(&editor, "lblHeadlineUID")->text().toStdString(), "4");
        Find<QLineEdit>(&editor, "txtHeadline")->setText("New");
        Find<QPushButton>(&editor, "btnOk")->click();
    });
    Click("btnAdd");
    EXPECT_EQ(test::Rows(conn, "SELECT Headline FROM TAVOHeadline WHERE HeadlineUID = 4"),
              std::vector<std::string>{"New|"});
    EXPECT_EQ(List()->SelectedKey().toStdString(), "H#4");
}

TEST_P(HeadlineWindows, RemovesAfterTheQuestionsAndAFailedReadIsShown) {
    ASSERT_TRUE(list.RefreshList());
    CKeyedList* lvw = List();
    lvw->SelectRow(0);
    // The answer is queued before the click, since the question is asked while the click is
    // running.
    host.msgBox->Answer(host::vbNo);
    Click("btnRemove");
    EXPECT_EQ(Prompts(), (std::vector<std::string>{"Do you want to remove the headline dated "
                                                   "5/3/2026 with the headline of 'Third'?"}));
    EXPECT_EQ(Headlines().size(), 3u);
    lvw->SelectRow(0);
    host.msgBox->Answer(host::vbYes);
    Click("btnRemove");
    // Row 0 was "Third", the newest, and only that one is removed.
    EXPECT_EQ(Headlines(), (std::vector<std::string>{"First|", "Second|"}));
    EXPECT_EQ(lvw->Count(), 2);

    // Drops the two removal questions from the record, so that the failed read is the only prompt
    // left to count.
    host.msgBox->shown.clear();
    conn->Execute("DROP TABLE TAVOHeadline");
    EXPECT_FALSE(list.RefreshList());
    ASSERT_EQ(Prompts().size(), 1u);
    EXPECT_EQ(Prompts()[0].rfind("Unable to load headline list: ", 0), 0u);
    // The list keeps the headlines it showed, not none as if none were stored.
    EXPECT_EQ(lvw->Count(), 2);
}

// A failed removal ends the walk without a refill: the headline added
// meanwhile is not listed yet.
TEST_P(HeadlineWindows, AFailedRemovalIsShownWithoutARefill) {
    ASSERT_TRUE(list.RefreshList());
    CKeyedList* lvw = List();
    int32_t id = 0;
    // Added through the store and not through the window, so the table holds four headlines while
    // the list still shows three.
    ASSERT_TRUE(store.AddHeadline(id, vb::MakeDate(2026, 4, 1), "Added meanwhile", ""));
    conn->Execute(
        "CREATE TRIGGER RefuseDelete BEFORE DELETE ON TAVOHeadline "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    lvw->SelectRow(0);
    host.msgBox->Answer(host::vbYes);
    Click("btnRemove");
    // The first prompt is the removal question, the second reports the failure.
    ASSERT_EQ(Prompts().size(), 2u);
    EXPECT_EQ(Prompts()[1].rfind("Unable to remove headline '1': ", 0), 0u);
    // A refill would have made this four.
    EXPECT_EQ(lvw->Count(), 3);
}

// The RefuseDelete trigger keeps its body in the CREATE TRIGGER statement, which PostgreSQL does
// not accept, so the suite cannot take that kind without a second form of it.
INSTANTIATE_TEST_SUITE_P(Db, HeadlineWindows, ::testing::Values(test::DbKind::SQLite),
                         test::DbKindParamName());

}  // namespace
}  // namespace tavo

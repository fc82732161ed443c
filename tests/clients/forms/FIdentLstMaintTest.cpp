/*
 * Drives the identifier list window and its editor against a database, once for each database kind
 * the suite is instantiated with. The fixture creates the tables, gives one connection and one
 * settings object to both the table class and the window, and looks up the list widget. Tests add
 * rows through the table class, trigger the window's actions and buttons, then compare the list,
 * the stored rows and the recorded message boxes. Replies are queued before the click that needs
 * them, because a question is answered while that click is still running.
 */
#include "clients/forms/CFIdentLstMaint.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "platform/EAdminTables.h"
#include "ClientFormsTest.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/SchemaTables.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

using test::Find;

class IdentifierWindows : public test::DatabaseTest {
  protected:
    void SetUp() override {
        test::DatabaseTest::SetUp();
        // A skip raised in the base SetUp returns only from that function, so without this check
        // the lines below would run with no database behind them.
        if (IsSkipped()) return;
        settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(db->ConnectionString());
        test::CreateTables(
            conn, settings,
            {EAdminTable_Ident, EAdminTable_DetailIdent, EAdminTable_RateIdentifiers});
        idents.SetAdoConnectionRef(conn);
        // The table class gets a raw pointer here while the window takes the shared one. Because
        // settings is declared before idents, it is destroyed after it and the pointer stays
        // valid.
        idents.SetConfigSettingsRef(settings.get());
        wrapper.AdoConnectionRef(conn);
        wrapper.ConfigSettingsRef(settings);
        window = wrapper.Widget();
        list = Find<CKeyedList>(window, "lvwMain");
    }
    int32_t Add(const std::string& name) {
        int32_t number = -1;
        // GoogleTest's fatal ASSERT macros cannot be used in a function that returns a value, so a
        // failed add is recorded and the test carries on, with -1 as the number unless AddIdent
        // changed it.
        EXPECT_TRUE(idents.AddIdent(name, name + " text", number)) << idents.LastErrorMessage();
        return number;
    }
    // Fires the action by its object name, so no menu has to be opened on screen.
    void Menu(const char* action) { window->findChild<QAction*>(action)->trigger(); }
    void Select(const std::vector<int>& rows) { test::SelectRows(*list, rows); }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (int r = 0; r < list->Count(); ++r) names.push_back(list->Text(r, 1).toStdString());
        return names;
    }
    std::vector<std::string> Query(const std::string& sql) { return test::Rows(conn, sql); }
    // Going through at() makes a box that never appeared raise an exception instead of reading
    // past the recorded ones.
    std::string Prompt(std::size_t i) { return host.msgBox->shown.at(i).prompt; }

    host::ScopedScriptedHost host;
    std::shared_ptr<CConfigSettings> settings;
    CTableIdent idents;
    CFIdentLstMaint wrapper;
    QWidget* window = nullptr;
    CKeyedList* list = nullptr;
};

TEST_P(IdentifierWindows, IdentifiersAreAddedEditedAndRemoved) {
    Add("JOB");
    ASSERT_TRUE(wrapper.RefreshList());
    EXPECT_EQ(window->windowTitle().toStdString(), "Identifier List Maintenance");

    // Add: a name another identifier has, in any case, is refused.
    test::WindowScript script;
    // The two replies are used in order, one for each Add action below: "job" clashes with the
    // stored "JOB", and "USER" is free.
    script.AnswerInputBox("job").AnswerInputBox("USER");
    Menu("mnuIdentifiersAdd");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(Prompt(0), "Identifier 'job' already exists.");
    Menu("mnuIdentifiersAdd");
    EXPECT_EQ(Names(), (std::vector<std::string>{"JOB", "USER"}));
    // The new row ends up selected, and the edit below depends on it: the editor must open for
    // identifier 2, not for JOB.
    EXPECT_EQ(list->SelectedKey().toStdString(), "I#2");

    // Edit: a blank name is refused, another identifier's name asks first.
    host.msgBox->shown.clear();
    // One answer for each box the three btnOk clicks raise: OK to the blank name message, No to
    // the first duplicate question, Yes to the second.
    host.msgBox->Answer(host::vbOK);
    host.msgBox->Answer(host::vbNo);
    host.msgBox->Answer(host::vbYes);
    // The handler runs while the btnEdit click is in progress, so it has to be registered before
    // that click. The editor must stay open after the blank name and after the No; only the last
    // btnOk may save.
    script.When("FIdentMaint", [&](QWidget& editor) {
        EXPECT_EQ(Find<QLabel>(&editor, "lblIdentUID")->text().toStdString(), "2");
        EXPECT_FALSE(test::SaveScreenshot({&editor}, "FIdentMaint").empty());
        Find<QLineEdit>(&editor, "txtIdentName")->setText("   ");
        Find<QPushButton>(&editor, "btnOk")->click();
        EXPECT_TRUE(editor.isVisible());
        Find<QLineEdit>(&editor, "txtIdentName")->setText("Job");
        Find<QPushButton>(&editor, "btnOk")->click();
        EXPECT_TRUE(editor.isVisible());
        Find<QRadioButton>(&editor, "chkActive(1)")->setChecked(true);
        Find<QPushButton>(&editor, "btnOk")->click();
    });
    Find<QPushButton>(window, "btnEdit")->click();
    ASSERT_EQ(host.msgBox->shown.size(), 3u);
    EXPECT_EQ(Prompt(0), "The identifier name cannot be blank.");
    EXPECT_EQ(Prompt(1), "Identifier 'Job' already exists. Do you want to save this name anyway?");
    // Every column is followed by a bar, so "1|JOB||" means an empty flag. Row 2 took both the new
    // name and the flag I, and the database now holds two names that differ only in case.
    EXPECT_EQ(Query("SELECT IdentNumber, IdentName, IdentActiveFlag FROM TAVOIdent"),
              (std::vector<std::string>{"1|JOB||", "2|Job|I|"}));

    window->show();
    test::SaveScreenshot({window}, "FIdentLstMaint");

    // Remove two with No to "confirm each": both go without further questions.
    host.msgBox->shown.clear();
    Select({0, 1});
    host.msgBox->Answer(host::vbNo);
    Menu("mnuIdentifiersRemove");
    EXPECT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(list->Count(), 0);
}

TEST_P(IdentifierWindows, UnusedIdentifiersAreRemovedWithSingularAndPluralTexts) {
    Add("A");
    ASSERT_TRUE(wrapper.RefreshList());
    // Only the question needs a reply; the second box just reports the result.
    host.msgBox->Answer(host::vbYes);
    Find<QPushButton>(window, "btnRemoveUnusedIdentifiers")->click();
    ASSERT_EQ(host.msgBox->shown.size(), 2u);
    EXPECT_EQ(Prompt(0), "Okay to remove one unused identifier?");
    EXPECT_EQ(host.msgBox->shown[0].title, "Remove Unused Identifiers");
    EXPECT_EQ(Prompt(1), "One unused identifier has been removed.");
    EXPECT_EQ(list->Count(), 0);

    // These two go straight to the table and the list is not refreshed, so the count of 2 in the
    // question cannot come from the rows shown before the click.
    Add("B");
    Add("C");
    host.msgBox->shown.clear();
    host.msgBox->Answer(host::vbYes);
    Find<QPushButton>(window, "btnRemoveUnusedIdentifiers")->click();
    EXPECT_EQ(Prompt(0), "Okay to remove 2 unused identifiers?");
    EXPECT_EQ(Prompt(1), "2 unused identifiers have been removed.");
    host.msgBox->shown.clear();
    // Nothing is left, so a single message replaces the question and the result.
    Find<QPushButton>(window, "btnRemoveUnusedIdentifiers")->click();
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(Prompt(0), "There are no unused identifiers to remove.");
}

TEST_P(IdentifierWindows, FailuresAreShownAndTheListFollowsTheDatabase) {
    Add("A");
    Add("B");
    ASSERT_TRUE(wrapper.RefreshList());
    // B cannot be removed: A goes, the list shows B alone.
    if (GetParam() == test::DbKind::SQLite) {
        // The abort fires for B alone, so a single Remove action meets one delete that works and
        // one that fails.
        conn->Execute("CREATE TRIGGER keep_b BEFORE DELETE ON TAVOIdent WHEN old.IdentName = 'B' "
                      "BEGIN SELECT RAISE(ABORT, 'kept'); END");
    } else {
        // Quotes are doubled because the function body is itself a quoted string. Returning old
        // lets the delete of other rows go ahead; a null from a BEFORE trigger would silently skip
        // them.
        conn->Execute("CREATE FUNCTION keep_b() RETURNS trigger LANGUAGE plpgsql AS "
                      "'BEGIN IF old.IdentName = ''B'' THEN RAISE EXCEPTION ''kept''; END IF; "
                      "RETURN old; END'");
        conn->Execute("CREATE TRIGGER keep_b BEFORE DELETE ON TAVOIdent FOR EACH ROW "
                      "EXECUTE FUNCTION keep_b()");
    }
    Select({0, 1});
    host.msgBox->Answer(host::vbNo);
    Menu("mnuIdentifiersRemove");
    ASSERT_EQ(host.msgBox->shown.size(), 2u);
    // rfind with position 0 tests for a prefix, since the rest of the message depends on the
    // database. Box 0 is the "confirm each" question, so the failure is box 1.
    EXPECT_EQ(Prompt(1).rfind("Unable to remove identifier 'B': ", 0), 0u) << Prompt(1);
    EXPECT_EQ(Names(), std::vector<std::string>{"B"});

    // An identifier removed meanwhile cannot be edited; a failed read is shown.
    conn->Execute("DROP TRIGGER keep_b" +
                  std::string(GetParam() == test::DbKind::SQLite ? "" : " ON TAVOIdent"));
    // This works only once the trigger is gone, as B would block it. The list is not refreshed and
    // still shows B, which gives btnEdit a row with nothing behind it.
    conn->Execute("DELETE FROM TAVOIdent");
    host.msgBox->shown.clear();
    Find<QPushButton>(window, "btnEdit")->click();
    EXPECT_EQ(Prompt(0), "Unable to edit identifier.");
    // Without its table the load itself fails: RefreshList returns false and adds its message
    // after the edit one, hence index 1.
    conn->Execute("DROP TABLE TAVOIdent");
    EXPECT_FALSE(wrapper.RefreshList());
    EXPECT_EQ(Prompt(1).rfind("Unable to load identifier list: ", 0), 0u);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(IdentifierWindows);

}  // namespace
}  // namespace tavo

/*
 * The tests drive the data source maintenance list through its buttons and menu actions, then
 * compare three things: the rows shown, the entries in the fixture's store and the message boxes
 * raised. Dialogs opened by a click are answered by actions queued beforehand, so a script or
 * message box answer has to be in place before the Click or Trigger that needs it. Store entries
 * made directly by a test appear in the list only after RefreshList.
 */
#include "datasources/forms/CFWebDSNLstMaint.h"

#include <fstream>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "DataSourceFixture.h"
#include "host/Scripted.h"
#include "testsupport/FormsHarness.h"
#include "utilities/forms/CKeyedList.h"
#include "win/Registry.h"

namespace tavo {
namespace {

using test::Find;

/// Picks `dsn` in the editor, types the boxes and clicks OK.
test::WindowScript::Action Pick(const std::string& dsn, const std::string& user,
                                const std::string& password) {
    // The strings are captured by copy because the action runs later, inside a click, when the
    // temporaries passed to Pick are already gone.
    return [=](QWidget& editor) {
        auto* list = Find<CKeyedList>(&editor, "lvwSystemDSN");
        list->SelectRow(list->Row(QString::fromStdString(dsn)));
        Find<QLineEdit>(&editor, "txtUserID")->setText(QString::fromStdString(user));
        Find<QLineEdit>(&editor, "txtPassword")->setText(QString::fromStdString(password));
        Find<QPushButton>(&editor, "btnOK")->click();
    };
}

class FWebDSNLstMaintTest : public test::DataSourceStoreTest {
  protected:
    void SetUp() override {
        // The base class goes first, before the window is touched. `list` belongs to the window
        // and is only borrowed here.
        DataSourceStoreTest::SetUp();
        window = wrapper.Widget();
        list = Find<CKeyedList>(window, "lvwMain");
    }
    void Click(const char* name) { Find<QPushButton>(window, name)->click(); }
    void Trigger(const char* name) { Find<QAction>(window, name)->trigger(); }
    // The ids come from column 0 in display order, so comparisons with this result check the
    // sorting as well.
    std::vector<std::string> Ids() {
        std::vector<std::string> ids;
        for (int r = 0; r < list->Count(); ++r) ids.push_back(list->Text(r, 0).toStdString());
        return ids;
    }
    void Select(const std::string& id) {
        // Rows are keyed by "W#" and the id. A failed ASSERT leaves only this helper, and the
        // calling test goes on.
        ASSERT_TRUE(list->SelectKey(QString::fromStdString("W#" + id)));
    }
    std::string Entry(const std::string& id) {
        std::string n, u, p, x, pre;
        if (!store.GetDSNEntry(id, n, u, p, x, pre)) return "<none>";
        return n + "|" + u + "|" + p + "|" + x + "|" + pre;
    }

    // Declared before the wrapper, the scripted host is built first and destroyed last, so it is
    // there for the window's whole life.
    host::ScopedScriptedHost host;
    CFWebDSNLstMaint wrapper;
    QWidget* window = nullptr;
    CKeyedList* list = nullptr;
};

TEST_F(FWebDSNLstMaintTest, AnEmptyStoreShowsTheSevenHeaders) {
    wrapper.AllowMachineSelection(false);
    ASSERT_TRUE(wrapper.RefreshList());
    EXPECT_EQ(window->windowTitle().toStdString(), "TAVO Data Source Maintenance");
    EXPECT_EQ(list->Count(), 0);
    ASSERT_EQ(list->ColumnCount(), 7);
    EXPECT_EQ(list->model()->headerData(3, Qt::Horizontal).toString().toStdString(),
              "Default for Web/Collectors?");
    EXPECT_FALSE(Find<QPushButton>(window, "btnRename")->isVisible());
}

TEST_F(FWebDSNLstMaintTest, AStoreThatCannotBeReadIsNamedAndTheListIsNotShown) {
    AddThreeEntries();
    // The hive file is replaced with bytes that are no SQLite header. An empty file would not do,
    // because SQLite opens that as a new, empty database.
    std::ofstream(win::Registry::HivePath(win::Hive::LocalMachine),
                  std::ios::binary | std::ios::trunc)
        << std::string(4096, 'x');
    wrapper.AllowMachineSelection(false);
    EXPECT_FALSE(wrapper.RefreshList());
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt,
              "Unable to load TAVO data source list: The data-source store cannot be read: " +
                  win::Registry::HivePath(win::Hive::LocalMachine).string() +
                  ": file is not a database");
    EXPECT_EQ(list->Count(), 0);
    test::SaveScreenshot({window}, "FWebDSNLstMaint_unreadable_store");
}

TEST_F(FWebDSNLstMaintTest, AddWritesTheEditorsValuesAndSelectsTheNewRow) {
    AddThreeEntries();
    ASSERT_TRUE(wrapper.RefreshList());
    test::WindowScript script;
    script.AnswerInputBox("Alpha").When("FSelectDSN", Pick("PgDSN", "web", "pw"));
    Click("btnAdd");
    // The two values Pick does not type stay empty, hence the trailing bars.
    EXPECT_EQ(Entry("Alpha"), "PgDSN|web|pw||");
    EXPECT_EQ(list->SelectedKey().toStdString(), "W#Alpha");
    EXPECT_EQ(list->Text(0, 0).toStdString(), "Alpha");  // the new first row stays selected
    EXPECT_EQ(list->SelectedRows().size(), 1);

    // A taken id is refused and nothing is written.
    script.AnswerInputBox("pg");
    // Only the id prompt is scripted, since the refusal comes before the editor would open. 'pg'
    // collides with the stored 'Pg', so ids are compared without regard to case.
    Click("btnAdd");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt, "A TAVO Data Source named 'pg' already exists.");
    EXPECT_EQ(Entry("Pg"), "PgDSN|tavo|secret|SSLmode=disable|tavo.");

    // Cancel or the close box in the editor leaves the store as before.
    script.AnswerInputBox("Gamma").When(
        "FSelectDSN", [](QWidget& editor) { Find<QPushButton>(&editor, "btnCancel")->click(); });
    Click("btnAdd");
    script.AnswerInputBox("Delta").When("FSelectDSN", [](QWidget& editor) { editor.close(); });
    Click("btnAdd");
    EXPECT_EQ(Entry("Gamma"), "<none>");
    EXPECT_EQ(Entry("Delta"), "<none>");
    EXPECT_EQ(Ids(), (std::vector<std::string>{"Alpha", "Blank", "Lite", "Pg"}));
}

TEST_F(FWebDSNLstMaintTest, EditPresetsTheEntrysOwnValuesAndTheCloseBoxChangesNothing) {
    AddThreeEntries();
    // A default administrator entry with its own login gives the editor something wrong to fall
    // back on: "sa" or "adminpw" must not turn up when "Blank" is edited.
    ASSERT_TRUE(store.UpdateDataSource("Admin", "MssqlDSN", "sa", "adminpw", "", "dbo"));
    store.SetDefaultAdminWebSiteUID("Admin");
    ASSERT_TRUE(wrapper.RefreshList());

    // The entry without a DSN is edited as empty, not as the administrator's.
    Select("Blank");
    test::WindowScript script;
    std::string shownUser, shownPassword;
    script.When("FSelectDSN", [&](QWidget& editor) {
        shownUser = Find<QLineEdit>(&editor, "txtUserID")->text().toStdString();
        shownPassword = Find<QLineEdit>(&editor, "txtPassword")->text().toStdString();
        editor.close();
    });
    Click("btnEdit");
    EXPECT_EQ(shownUser, "");
    EXPECT_EQ(shownPassword, "");
    EXPECT_EQ(Entry("Blank"), "||||");

    // An edit with OK writes the editor's values; the password comes preset deciphered.
    Select("Pg");
    script.When("FSelectDSN", [&](QWidget& editor) {
        shownPassword = Find<QLineEdit>(&editor, "txtPassword")->text().toStdString();
        EXPECT_EQ(Find<QLineEdit>(&editor, "txtPrefix")->text().toStdString(), "tavo.");
        Find<QLineEdit>(&editor, "txtUserID")->setText("other");
        Find<QPushButton>(&editor, "btnOK")->click();
    });
    Click("btnEdit");
    EXPECT_EQ(shownPassword, "secret");
    // Only the user id was typed over. The DSN, the password and the other two values have to come
    // back from the editor unchanged.
    EXPECT_EQ(Entry("Pg"), "PgDSN|other|secret|SSLmode=disable|tavo.");
    EXPECT_EQ(list->SelectedKey().toStdString(), "W#Pg");
}

TEST_F(FWebDSNLstMaintTest, RemoveAsksPerRowAndCancelHalfWayKeepsTheRest) {
    AddThreeEntries();
    ASSERT_TRUE(wrapper.RefreshList());
    list->selectAll();
    // Answers are used up in the order they are queued. Cancel at "Lite" ends the loop, so "Pg" is
    // never asked about and three boxes are shown in all; "Blank", already confirmed, stays
    // removed.
    host.msgBox->Answer(host::vbYes);     // confirm each
    host.msgBox->Answer(host::vbYes);     // Blank
    host.msgBox->Answer(host::vbCancel);  // Lite: stop
    Click("btnRemove");
    ASSERT_EQ(host.msgBox->shown.size(), 3u);
    EXPECT_EQ(host.msgBox->shown[0].prompt,
              "Would you like to confirm deleting each TAVO data source?");
    EXPECT_EQ(host.msgBox->shown[1].prompt, "Do you want to remove the TAVO data source 'Blank'?");
    // The second button is preselected, so pressing Return at once does not pick the first one.
    EXPECT_EQ(host.msgBox->shown[1].style & host::vbDefaultButton2, host::vbDefaultButton2);
    EXPECT_EQ(Ids(), (std::vector<std::string>{"Lite", "Pg"}));

    // No to "confirm each" removes all without asking; the defaults go with the last one.
    store.SetDefaultWebSiteUID("Pg");
    list->selectAll();
    host.msgBox->shown.clear();
    host.msgBox->Answer(host::vbNo);
    Click("btnRemove");
    EXPECT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_TRUE(Ids().empty());
    EXPECT_EQ(store.DefaultWebSiteUID(), "");
}

TEST_F(FWebDSNLstMaintTest, RenameAsksAgainAfterARefusalAndF2Works) {
    AddThreeEntries();
    ASSERT_TRUE(wrapper.RefreshList());
    Select("Lite");
    test::WindowScript script;
    std::vector<std::string> presets;
    // `value` is copied into the inner action because the parameter is gone once `answer` returns.
    // `presets` is a local of the test and can be held by reference.
    const auto answer = [&](const std::string& value) {
        return [&, value](QWidget& box) {
            auto* text = Find<QLineEdit>(&box, "txtValue");
            presets.push_back(text->text().toStdString());
            text->setText(QString::fromStdString(value));
            Find<QPushButton>(&box, "btnOk")->click();
        };
    };
    // Two actions for the same window name are used one after the other: "Pg" is refused as taken,
    // then "Local" is accepted. Both boxes must open with "Lite", the current id, and not with the
    // refused text.
    script.When("FInputBox", answer("Pg")).When("FInputBox", answer("Local"));
    Trigger("mnuEditRename");
    EXPECT_EQ(presets, (std::vector<std::string>{"Lite", "Lite"}));
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt,
              "Unable to rename TAVO Data Source: TAVO Data Source 'Pg' already exists.");
    EXPECT_EQ(Ids(), (std::vector<std::string>{"Blank", "Local", "Pg"}));
    EXPECT_EQ(Entry("Local"), "LiteDSN||||main.");
    // The rename above ran through the action itself, so only the key bound to it is left to
    // check.
    EXPECT_EQ(Find<QAction>(window, "mnuEditRename")->shortcut(), QKeySequence(Qt::Key_F2));
}

TEST_F(FWebDSNLstMaintTest, ARemoteMachineGoesThroughTheStoresOwnFailure) {
    AddThreeEntries();
    wrapper.AllowMachineSelection(true);
    Find<QComboBox>(window, "cmbMachine")->setEditText("OTHERHOST");
    // Filling the list for the other machine succeeds with no rows; the failure appears only when
    // something is written.
    ASSERT_TRUE(wrapper.RefreshList());
    EXPECT_EQ(list->Count(), 0);
    test::WindowScript script;
    script.AnswerInputBox("Remote");
    Click("btnAdd");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    // The store's own text for the machine, no text of the window's.
    CWebDSN remote;
    remote.SetMachineName("OTHERHOST");
    // The same write is made directly on a second store object to obtain the expected text, so the
    // test does not repeat the store's wording.
    ASSERT_FALSE(remote.UpdateDataSource("Remote", "", "", "", "", ""));
    EXPECT_EQ(host.msgBox->shown[0].prompt,
              "Unable to add new TAVO Data Source 'Remote': " + remote.LastErrorMessage());
    EXPECT_EQ(Entry("Remote"), "<none>");
}

TEST_F(FWebDSNLstMaintTest, DefaultMarkAndTheMaskedConnectionString) {
    AddThreeEntries();
    ASSERT_TRUE(wrapper.RefreshList());
    Select("Pg");
    Click("btnSetDefaults");
    EXPECT_EQ(store.DefaultWebSiteUID(), "Pg");
    // The row is looked up by key after the click, so the check does not depend on where "Pg" is
    // sorted.
    const int pg = list->Row("W#Pg");
    EXPECT_EQ(list->Text(pg, 3).toStdString(), "Yes");
    EXPECT_EQ(list->Text(pg, 2).toStdString(), "PostgreSQL");
    EXPECT_EQ(list->Text(list->Row("W#Blank"), 3).toStdString(), "");

    Trigger("mnuViewConnectionString");
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    const std::string& text = host.msgBox->shown[0].prompt;
    // rfind with position 0 can match only at the start, which makes this a "starts with" check.
    EXPECT_EQ(text.rfind("The connection string for data source 'Pg' is \r\n\r\n'", 0), 0u);
    EXPECT_EQ(text.find("secret"), std::string::npos);
    EXPECT_NE(text.find("********"), std::string::npos);
    EXPECT_EQ(host.msgBox->shown[0].style, host::vbInformation);

    // With no row selected, the command must answer with its own message and not reuse the last
    // selection.
    list->clearSelection();
    Trigger("mnuViewConnectionString");
    EXPECT_EQ(host.msgBox->shown.back().prompt, "No data source selected.");

    window->show();
    Select("Pg");
    test::SaveScreenshot({window}, "FWebDSNLstMaint");
    Click("btnOK");
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace tavo

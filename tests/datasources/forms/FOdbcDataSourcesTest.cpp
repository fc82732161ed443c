#include "datasources/forms/FOdbcDataSources.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>

#include "ConnectedMainWindow.h"
#include "DataSourceFixture.h"
#include "WindowOpeners.h"
#include "ado/Connection.h"
#include "ado/Recordset.h"
#include "datasources/forms/CFSelectDSN.h"
#include "host/Scripted.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/TempDir.h"
#include "utilities/COdbcIniFile.h"
#include "utilities/forms/CKeyedList.h"
#include "vb/Variant.h"

namespace tavo {
namespace {

using test::Find;

/// Adds the data source `name` of `driver` and `scope` ("User", "System").
void Add(QWidget& dialog, const std::string& name, const std::string& driver,
         const std::string& scope) {
    Find<QLineEdit>(&dialog, "txtName")->setText(QString::fromStdString(name));
    Find<QComboBox>(&dialog, "cmbDriver")->setCurrentText(QString::fromStdString(driver));
    Find<QComboBox>(&dialog, "cmbScope")->setCurrentText(QString::fromStdString(scope));
    Find<QPushButton>(&dialog, "btnAdd")->click();
}

/// The grid's rows as name -> value.
std::vector<std::pair<std::string, std::string>> Rows(QWidget& dialog) {
    auto* grid = Find<QTableWidget>(&dialog, "grdAttributes");
    std::vector<std::pair<std::string, std::string>> rows;
    for (int r = 0; r < grid->rowCount(); ++r)
        rows.emplace_back(grid->item(r, 0)->text().toStdString(),
                          grid->item(r, 1)->text().toStdString());
    return rows;
}

/// Types `value` into the grid's row `name`.
void Set(QWidget& dialog, const std::string& name, const std::string& value) {
    auto* grid = Find<QTableWidget>(&dialog, "grdAttributes");
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0)->text().toStdString() == name) {
            grid->item(r, 1)->setText(QString::fromStdString(value));
            return;
        }
    ADD_FAILURE() << "no row " << name;
}

/// Adds a row with Add Attribute and types `name` and `value` into it.
void AddRow(QWidget& dialog, const std::string& name, const std::string& value) {
    Find<QPushButton>(&dialog, "btnAddAttribute")->click();
    auto* grid = Find<QTableWidget>(&dialog, "grdAttributes");
    const int row = grid->rowCount() - 1;
    grid->model()->setData(grid->model()->index(row, 0), QString::fromStdString(name));
    grid->model()->setData(grid->model()->index(row, 1), QString::fromStdString(value));
}

/// Clears the name and the value of the grid's row `name`.
void ClearRow(QWidget& dialog, const std::string& name) {
    auto* grid = Find<QTableWidget>(&dialog, "grdAttributes");
    for (int r = 0; r < grid->rowCount(); ++r)
        if (grid->item(r, 0)->text().toStdString() == name) {
            grid->model()->setData(grid->model()->index(r, 0), QString());
            grid->model()->setData(grid->model()->index(r, 1), QString());
            return;
        }
    ADD_FAILURE() << "no row " << name;
}

/// The entry as the driver manager's file holds it.
std::map<std::string, std::string> Entry(bool system, const std::string& name) {
    std::map<std::string, std::string> values;
    COdbcAdministrator administrator;
    for (const auto& [key, value] : administrator.Attributes(system, name)) values[key] = value;
    return values;
}

/// The script's action on the ODBC data-source window: notes that it opened,
/// shows it at a size that shows its grid, runs `act` and closes it.
test::WindowScript::Action InOdbcWindow(bool& opened, const std::function<void(QWidget&)>& act) {
    return [&opened, &act](QWidget& dialog) {
        opened = true;
        dialog.resize(900, 420);
        dialog.show();
        act(dialog);
        Find<QPushButton>(&dialog, "btnClose")->click();
    };
}

/// The ODBC data-source window as the data-source editor opens it, on the
/// fixture's system file and a user file of the test.
class FOdbcDataSourcesTest : public test::DataSourceStoreTest {
  protected:
    void SetUp() override {
        DataSourceStoreTest::SetUp();
        odbc.WriteUser("");
        editor.LoadForm();
    }
    /// Opens the window from the editor's button and runs `act` on it.
    void InWindow(const std::function<void(QWidget&)>& act) {
        test::WindowScript script;
        bool opened = false;
        script.When("FOdbcDataSources", InOdbcWindow(opened, act));
        Find<QPushButton>(editor.Widget(), "btnGotoODBC")->click();
        EXPECT_TRUE(opened);
    }
    host::ScopedScriptedHost host;
    CFSelectDSN editor;
};

struct OfferedCase {
    const char* driver;
    std::vector<std::pair<std::string, std::string>> rows;
};

TEST_F(FOdbcDataSourcesTest, ANewDataSourceIsOfferedTheKeywordsOfItsDriver) {
    const std::vector<OfferedCase> cases = {
        {"PostgreSQL ANSI",
         {{"Driver", "PostgreSQL ANSI"},
          {"Servername", "localhost"},
          {"Port", "5432"},
          {"Database", ""},
          {"Username", ""},
          {"Password", ""},
          {"SSLmode", "prefer"}}},
        {"SQLite3", {{"Driver", "SQLite3"}, {"Database", ""}}},
    };
    int n = 0;
    for (const OfferedCase& c : cases) {
        SCOPED_TRACE(c.driver);
        const std::string name = "New" + std::to_string(++n);
        InWindow([&](QWidget& dialog) {
            Add(dialog, name, c.driver, "User");
            EXPECT_EQ(Rows(dialog), c.rows);
            auto* grid = Find<QTableWidget>(&dialog, "grdAttributes");
            // The value column takes the width the names leave.
            EXPECT_EQ(grid->horizontalHeader()->sectionResizeMode(1), QHeaderView::Stretch);
            EXPECT_GE(grid->columnWidth(0) + grid->columnWidth(1),
                      grid->viewport()->width() - 1);
            EXPECT_GT(grid->columnWidth(1),
                      grid->fontMetrics().horizontalAdvance("PostgreSQL Unicode"));
            test::SaveScreenshot({&dialog}, "FOdbcDataSources_offered_" + std::to_string(n));
        });
        // Offered rows are not saved until asked.
        EXPECT_EQ(Entry(false, name), (std::map<std::string, std::string>{{"Driver", c.driver}}));
    }
    // Saved, an offered row left empty stays out of the entry; a filled one is written.
    InWindow([&](QWidget& dialog) {
        Add(dialog, "Filled", "PostgreSQL ANSI", "User");
        Set(dialog, "Database", "accounts");
        Find<QPushButton>(&dialog, "btnSave")->click();
        EXPECT_TRUE(host.msgBox->shown.empty());
    });
    EXPECT_EQ(Entry(false, "Filled"), (std::map<std::string, std::string>{
                                          {"Driver", "PostgreSQL ANSI"},
                                          {"Servername", "localhost"},
                                          {"Port", "5432"},
                                          {"Database", "accounts"},
                                          {"SSLmode", "prefer"}}));
}

/// Selects the entry `name` of `scope` ("User", "System") in the window's list.
void Show(QWidget& dialog, const std::string& name, const std::string& scope) {
    auto* list = Find<CKeyedList>(&dialog, "lvwSources");
    for (int row = 0; row < list->Count(); ++row)
        if (list->Value(row, 0) == name && list->Value(row, 1) == scope) {
            list->SelectRow(row);
            return;
        }
    ADD_FAILURE() << "no entry " << name << " (" << scope << ")";
}

// Whenever an entry is shown, the keywords its driver reads that it lacks are
// offered: for an entry that holds only its driver, for one that holds some of
// them, and for a new one shown again after another entry.
TEST_F(FOdbcDataSourcesTest, AnEntryIsOfferedTheKeywordsItLacksWheneverItIsShown) {
    odbc.WriteUser(
        "[ODBC Data Sources]\nOnlyDriver=PostgreSQL ANSI\nPartial=PostgreSQL ANSI\n\n"
        "[OnlyDriver]\nDriver=PostgreSQL ANSI\n\n"
        "[Partial]\nDriver=PostgreSQL ANSI\nDatabase=accounts\nPort=5433\n");
    const std::vector<std::pair<std::string, std::string>> allOffered = {
        {"Driver", "PostgreSQL ANSI"}, {"Servername", "localhost"}, {"Port", "5432"},
        {"Database", ""},              {"Username", ""},            {"Password", ""},
        {"SSLmode", "prefer"}};
    InWindow([&](QWidget& dialog) {
        Show(dialog, "OnlyDriver", "User");
        EXPECT_EQ(Rows(dialog), allOffered);
        Show(dialog, "Partial", "User");
        EXPECT_EQ(Rows(dialog), (std::vector<std::pair<std::string, std::string>>{
                                    {"Driver", "PostgreSQL ANSI"},
                                    {"Database", "accounts"},
                                    {"Port", "5433"},
                                    {"Servername", "localhost"},
                                    {"Username", ""},
                                    {"Password", ""},
                                    {"SSLmode", "prefer"}}));
        Add(dialog, "Fresh", "PostgreSQL ANSI", "User");
        Show(dialog, "LiteDSN", "System");
        EXPECT_EQ(Rows(dialog), (std::vector<std::pair<std::string, std::string>>{
                                    {"Driver", "SQLite3"}, {"Database", "/tmp/none.db"}}));
        Show(dialog, "Fresh", "User");
        EXPECT_EQ(Rows(dialog), allOffered);
        // Filled and saved, the offered row is the entry's; the others are offered again.
        Set(dialog, "Database", "ledger");
        Find<QPushButton>(&dialog, "btnSave")->click();
        EXPECT_TRUE(host.msgBox->shown.empty());
        EXPECT_EQ(Rows(dialog).size(), allOffered.size());
        test::SaveScreenshot({&dialog}, "FOdbcDataSources_offered_again");
    });
    EXPECT_EQ(Entry(false, "OnlyDriver"),
              (std::map<std::string, std::string>{{"Driver", "PostgreSQL ANSI"}}));
    EXPECT_EQ(Entry(false, "Fresh").at("Database"), "ledger");
}

// The driver manager reads a file's first section line only from the first
// column: removing the first data source before an indented one writes that
// one's line so, and it stays with its keys.
TEST_F(FOdbcDataSourcesTest, RemovingTheDataSourceBeforeAnIndentedSectionKeepsTheOther) {
    odbc.WriteUser("[A]\nDriver=SQLite3\nDatabase=/a.db\n [B]\nDriver=SQLite3\nDatabase=/b.db\n");
    InWindow([&](QWidget& dialog) {
        Show(dialog, "A", "User");
        host.msgBox->Answer(host::vbYes);
        Find<QPushButton>(&dialog, "btnRemove")->click();
        EXPECT_EQ(host.msgBox->Prompts(),
                  (std::vector<std::string>{"Do you want to remove the ODBC data source 'A'?"}));
        Show(dialog, "B", "User");
        EXPECT_EQ(Rows(dialog), (std::vector<std::pair<std::string, std::string>>{
                                    {"Driver", "SQLite3"}, {"Database", "/b.db"}}));
        test::SaveScreenshot({&dialog}, "FOdbcDataSources_removed_before_indented");
    });
    EXPECT_EQ(test::ReadFile(std::getenv("ODBCINI")), "[B]\nDriver=SQLite3\nDatabase=/b.db\n");
    EXPECT_TRUE(Entry(false, "A").empty());
}

// Blanks at either end of a value are dropped before the save, as they are
// from a name: the entry is saved with the value the driver manager reads.
TEST_F(FOdbcDataSourcesTest, BlanksAtEitherEndOfAValueAreDroppedBeforeTheSave) {
    InWindow([&](QWidget& dialog) {
        Add(dialog, "Padded", "PostgreSQL ANSI", "User");
        Set(dialog, "Database", "  accounts ");
        Set(dialog, "Servername", "db.example.org\t");
        Set(dialog, "Username", " ");
        Find<QPushButton>(&dialog, "btnSave")->click();
        EXPECT_TRUE(host.msgBox->Prompts().empty())
            << (host.msgBox->shown.empty() ? "" : host.msgBox->shown[0].prompt);
    });
    const auto entry = Entry(false, "Padded");
    EXPECT_EQ(entry.at("Database"), "accounts");
    EXPECT_EQ(entry.at("Servername"), "db.example.org");
    EXPECT_EQ(entry.count("Username"), 0u) << "an offered row of blanks is left empty";
}

TEST_F(FOdbcDataSourcesTest, APasswordIsShownMaskedAndStaysEditable) {
    InWindow([&](QWidget& dialog) {
        Add(dialog, "Secret", "PostgreSQL ANSI", "User");
        Set(dialog, "Password", "s3cret;x");
        Set(dialog, "Username", "alice");
        auto* grid = Find<QTableWidget>(&dialog, "grdAttributes");
        auto* delegate = dynamic_cast<FOdbcValueDelegate*>(grid->itemDelegateForColumn(1));
        ASSERT_NE(delegate, nullptr);
        for (int r = 0; r < grid->rowCount(); ++r) {
            const std::string name = grid->item(r, 0)->text().toStdString();
            const QModelIndex value = grid->model()->index(r, 1);
            if (name == "Password")
                EXPECT_EQ(delegate->ShownText(value).toStdString(), "********");
            else
                EXPECT_EQ(delegate->ShownText(value), grid->item(r, 1)->text()) << name;
        }
        // Edited in a password field that holds the value.
        for (int r = 0; r < grid->rowCount(); ++r) {
            if (grid->item(r, 0)->text() != "Password") continue;
            grid->setCurrentCell(r, 1);
            grid->editItem(grid->item(r, 1));
            auto* field = grid->viewport()->findChild<QLineEdit*>();
            ASSERT_NE(field, nullptr);
            EXPECT_EQ(field->echoMode(), QLineEdit::Password);
            EXPECT_EQ(field->text().toStdString(), "s3cret;x");
            field->setText("changed");
            grid->setCurrentCell(0, 0);  // ends the edit
        }
        test::SaveScreenshot({&dialog}, "FOdbcDataSources_password");
        Find<QPushButton>(&dialog, "btnSave")->click();
    });
    EXPECT_EQ(Entry(false, "Secret").at("Password"), "changed");
}

struct SystemPasswordCase {
    const char* name;
    const char* scope;
    const char* password;
    host::MsgBoxResult answer;
    bool warned;
    bool saved;
};

TEST_F(FOdbcDataSourcesTest, APasswordForTheSystemFileIsSavedOnlyAfterTheWarning) {
    const SystemPasswordCase cases[] = {
        {"SysNo", "System", "pw", host::vbNo, true, false},
        {"SysYes", "System", "pw", host::vbYes, true, true},
        {"SysNone", "System", "", host::vbNo, false, true},
        {"UserPw", "User", "pw", host::vbNo, false, true},
    };
    for (const SystemPasswordCase& c : cases) {
        SCOPED_TRACE(c.name);
        host.msgBox->shown.clear();
        const bool system = std::string(c.scope) == "System";
        InWindow([&](QWidget& dialog) {
            Add(dialog, c.name, "PostgreSQL ANSI", c.scope);
            Set(dialog, "Password", c.password);
            Set(dialog, "Database", "accounts");
            host.msgBox->Answer(c.answer);
            Find<QPushButton>(&dialog, "btnSave")->click();
        });
        if (c.warned) {
            ASSERT_EQ(host.msgBox->shown.size(), 1u);
            const std::string prompt = host.msgBox->shown[0].prompt;
            EXPECT_NE(prompt.find(COdbcIniFile::PathOf(true)), std::string::npos) << prompt;
            EXPECT_NE(prompt.find("which every account on this machine can read"),
                      std::string::npos)
                << prompt;
            EXPECT_EQ(prompt.find("pw"), std::string::npos) << prompt;
            EXPECT_EQ(host.msgBox->shown[0].style,
                      host::vbYesNo | host::vbExclamation | host::vbDefaultButton2);
        } else {
            EXPECT_TRUE(host.msgBox->shown.empty());
            host.msgBox->answers.clear();
        }
        const auto entry = Entry(system, c.name);
        EXPECT_EQ(entry.count("Database") == 1, c.saved);
        EXPECT_EQ(entry.count("Password") == 1, c.saved && *c.password != '\0');
    }
}

// The keywords as the window offers them reach the test server: the way to
// a PostgreSQL server from the window alone.
TEST_F(FOdbcDataSourcesTest, TheOfferedKeywordsReachTheServerOnPostgreSQL) {
    const char* socket = std::getenv("TAVO_TEST_PG_SOCKET_DIR");
    if (socket == nullptr || std::getenv("TAVO_TEST_PG_DSN") == nullptr)
        GTEST_SKIP() << "the PostgreSQL test server is not available (TAVO_TEST_PG_DSN is not set)";
    InWindow([&](QWidget& dialog) {
        Add(dialog, "MyServer", "PostgreSQL ANSI", "User");
        Set(dialog, "Servername", socket);
        Set(dialog, "Database", "tavo_test");
        Set(dialog, "Username", "tavo");
        Set(dialog, "SSLmode", "disable");
        Find<QPushButton>(&dialog, "btnSave")->click();
    });
    EXPECT_TRUE(host.msgBox->shown.empty());
    auto connection = std::make_shared<ado::Connection>();
    connection->Open("DSN=MyServer");
    auto rs = connection->Execute("SELECT current_database() AS db");
    EXPECT_EQ(vb::CStr(rs->Fields().Item("db").Value()), "tavo_test");
}

/// A system and a user data source of one name ("Twin", on two drivers), and
/// a system one alone ("Solo").
constexpr const char* TwinSystemIni =
    "[ODBC Data Sources]\nTwin=SQLite3\nSolo=SQLite3\n\n"
    "[Twin]\nDriver=SQLite3\nDatabase=/tmp/system-twin.db\n\n"
    "[Solo]\nDriver=SQLite3\nDatabase=/tmp/system-solo.db\n";
constexpr const char* TwinUserIni =
    "[ODBC Data Sources]\nTwin=PostgreSQL ANSI\n\n"
    "[Twin]\nDriver=PostgreSQL ANSI\nDatabase=usertwin\n";

/// The window as an administrator reaches it: the main window's data-source
/// maintenance, Add, and the editor's ODBC button.
class FOdbcDataSourcesFromMainWindowTest : public test::DataSourceStoreTest {
  protected:
    void SetUp() override {
        DataSourceStoreTest::SetUp();
        odbc.WriteSystem(TwinSystemIni);
        odbc.WriteUser(TwinUserIni);
        AddDataSourceWindows(main.controller.RegisteredWindows());
        host.msgBox->shown.clear();
    }
    /// Runs `act` on the data-source editor that Add of the maintenance
    /// window opens, then cancels both.
    void InEditor(const std::function<void(QWidget& editor)>& act) {
        bool reached = false;
        script
            .When("FWebDSNLstMaint",
                  [](QWidget& list) {
                      Find<QPushButton>(&list, "btnAdd")->click();
                      Find<QPushButton>(&list, "btnOK")->click();
                  })
            .AnswerInputBox("Web")
            .When("FSelectDSN", [&](QWidget& editor) {
                reached = true;
                act(editor);
                Find<QPushButton>(&editor, "btnCancel")->click();
            });
        main.controller.NodeClick("KEY_MAINT_WEBDSN");
        EXPECT_TRUE(reached);
    }
    /// Runs `act` on the ODBC data-source window that `open` opens from the
    /// editor.
    void InWindow(const std::function<void(QWidget& editor)>& open,
                  const std::function<void(QWidget&)>& act) {
        InEditor([&](QWidget& editor) {
            bool opened = false;
            script.When("FOdbcDataSources", InOdbcWindow(opened, act));
            open(editor);
            EXPECT_TRUE(opened);
        });
    }
    static void OdbcButton(QWidget& editor) { Find<QPushButton>(&editor, "btnGotoODBC")->click(); }
    /// The selected entry's name and scope, and its grid's Database.
    static std::string Shown(QWidget& dialog) {
        auto* list = Find<CKeyedList>(&dialog, "lvwSources");
        const int row = list->SelectedRow();
        std::string database = "<none>";
        for (const auto& [key, value] : Rows(dialog))
            if (key == "Database") database = value;
        return list->Value(row, 0) + " (" + list->Value(row, 1) + ") " + database;
    }

    host::ScopedScriptedHost host;
    test::ConnectedMainWindow main;
    test::WindowScript script;
};

struct ShownAfterCase {
    const char* label;
    const char* action;  ///< "Save" the entry `name` of `scope` after a new Database, or "Add" it
    const char* name;
    const char* scope;
    const char* shown;
};

// After a save or an addition the list shows the entry saved or added, of its
// own scope, where a user and a system data source share its name.
TEST_F(FOdbcDataSourcesFromMainWindowTest, TheEntrySavedOrAddedIsTheOneShownAfterwards) {
    const ShownAfterCase cases[] = {
        {"SaveUser", "Save", "Twin", "User", "Twin (User) userledger"},
        {"SaveSystem", "Save", "Twin", "System", "Twin (System) /tmp/system-ledger.db"},
        {"AddUser", "Add", "Solo", "User", "Solo (User) "},
    };
    for (const ShownAfterCase& c : cases) {
        SCOPED_TRACE(c.label);
        odbc.WriteSystem(TwinSystemIni);
        odbc.WriteUser(TwinUserIni);
        const bool save = std::string(c.action) == "Save";
        const bool system = std::string(c.scope) == "System";
        InWindow(OdbcButton, [&](QWidget& dialog) {
            if (save) {
                Show(dialog, c.name, c.scope);
                Set(dialog, "Database", system ? "/tmp/system-ledger.db" : "userledger");
                Find<QPushButton>(&dialog, "btnSave")->click();
            } else {
                Add(dialog, c.name, "SQLite3", c.scope);
            }
            EXPECT_EQ(Shown(dialog), c.shown);
            test::SaveScreenshot({&dialog}, std::string("FOdbcDataSources_after_") + c.label);
        });
        EXPECT_TRUE(host.msgBox->shown.empty());
        if (save) {  // the save went to its own scope and left the other as it was
            EXPECT_EQ(Entry(system, "Twin").at("Database"),
                      system ? "/tmp/system-ledger.db" : "userledger");
            EXPECT_EQ(Entry(!system, "Twin").at("Database"),
                      system ? "usertwin" : "/tmp/system-twin.db");
        }
    }
}

// A double click on a row of the editor shows that row's entry: the user data
// source, which the driver manager reads before the system one of its name.
TEST_F(FOdbcDataSourcesFromMainWindowTest, ADoubleClickShowsTheEntryTheEditorLists) {
    std::string listed;
    InWindow(
        [&](QWidget& editor) {
            auto* list = Find<CKeyedList>(&editor, "lvwSystemDSN");
            const int row = list->Row("Twin");
            ASSERT_GE(row, 0);
            listed = list->Value(row, 1);
            list->SelectRow(row);
            emit list->doubleClicked(list->model()->index(row, 0));
        },
        [&](QWidget& dialog) {
            EXPECT_EQ(Shown(dialog), "Twin (User) usertwin");
            test::SaveScreenshot({&dialog}, "FOdbcDataSources_double_click");
        });
    EXPECT_EQ(listed, "PostgreSQL ANSI");
}

// After the ODBC window that a double click opened closes, the editor lists
// the data sources as they are then (one added there is offered at once) and
// keeps the row that was double-clicked.
TEST_F(FOdbcDataSourcesFromMainWindowTest, AfterADoubleClickTheEditorListsWhatTheWindowChanged) {
    bool listed = false;
    std::string selected;
    InEditor([&](QWidget& editor) {
        auto* list = Find<CKeyedList>(&editor, "lvwSystemDSN");
        const int row = list->Row("Twin");
        ASSERT_GE(row, 0);
        ASSERT_LT(list->Row("Fresh"), 0);
        list->SelectRow(row);
        bool opened = false;
        const std::function<void(QWidget&)> add = [](QWidget& dialog) {
            Add(dialog, "Fresh", "SQLite3", "User");
        };
        script.When("FOdbcDataSources", InOdbcWindow(opened, add));
        emit list->doubleClicked(list->model()->index(row, 0));
        EXPECT_TRUE(opened);
        listed = list->Row("Fresh") >= 0;
        selected = list->SelectedKey().toStdString();
        test::SaveScreenshot({&editor}, "FSelectDSN_after_double_click_window");
    });
    EXPECT_TRUE(listed) << "the data source added in the window is listed";
    EXPECT_EQ(selected, "Twin");
    EXPECT_TRUE(host.msgBox->shown.empty());
}

struct RemoveQuestionCase {
    const char* label;
    const char* name;
    const char* scope;
    const char* question;
};

// Removing an ODBC data source that TAVO data sources connect through names
// them in the question; where the user's entry of a name stays for them
// (the system one removed) or the system one takes over (the user's
// removed), the question says what happens to them.
TEST_F(FOdbcDataSourcesFromMainWindowTest, RemovingADataSourceInUseNamesItsTavoDataSources) {
    ASSERT_TRUE(store.UpdateDataSource("Ledger", "Twin", "", "", "", ""));
    ASSERT_TRUE(store.UpdateDataSource("Reports", "twin", "", "", "", ""));
    ASSERT_TRUE(store.UpdateDataSource("Archive", "Solo", "", "", "", ""));
    const RemoveQuestionCase cases[] = {
        {"UserTwin", "Twin", "User",
         "The TAVO data sources 'Ledger' and 'Reports' connect through it: they will reach the "
         "system's ODBC data source 'Twin' instead.\r\n\r\nDo you want to remove the ODBC data "
         "source 'Twin'?"},
        {"SystemTwin", "Twin", "System", "Do you want to remove the ODBC data source 'Twin'?"},
        {"Solo", "Solo", "System",
         "The TAVO data source 'Archive' connects through it: it can no longer connect once it "
         "is removed.\r\n\r\nDo you want to remove the ODBC data source 'Solo'?"},
    };
    for (const RemoveQuestionCase& c : cases) {
        SCOPED_TRACE(c.label);
        host.msgBox->shown.clear();
        InWindow(OdbcButton, [&](QWidget& dialog) {
            Show(dialog, c.name, c.scope);
            host.msgBox->Answer(host::vbNo);
            Find<QPushButton>(&dialog, "btnRemove")->click();
            test::SaveScreenshot({&dialog}, std::string("FOdbcDataSources_remove_") + c.label);
        });
        ASSERT_EQ(host.msgBox->Prompts(), std::vector<std::string>{c.question});
        EXPECT_EQ(host.msgBox->shown[0].style,
                  host::vbYesNo | host::vbQuestion | host::vbDefaultButton2);
        EXPECT_FALSE(Entry(std::string(c.scope) == "System", c.name).empty()) << "No keeps it";
    }
}

struct AnotherAdministratorCase {
    const char* label;
    /// Another administrator's change of the user's entry "Twin" while the
    /// window shows it.
    std::function<bool(COdbcAdministrator&)> other;
    /// The entry afterwards, or none when it is gone.
    std::map<std::string, std::string> entry;
    const char* error;
};

// Another administrator changes the entry while the window shows it; the
// window's user then changes its Database and saves: only the Database is
// written, onto the entry as it is then, and an entry removed meanwhile is not
// made again.
TEST_F(FOdbcDataSourcesFromMainWindowTest, ASaveWritesOnlyItsChangesOverAnotherAdministrators) {
    const std::string shown =
        "[ODBC Data Sources]\nTwin=PostgreSQL ANSI\n\n"
        "[Twin]\nDriver=PostgreSQL ANSI\nDatabase=usertwin\nServername=old\n";
    using Entries = std::vector<std::pair<std::string, std::string>>;
    const AnotherAdministratorCase cases[] = {
        {"AnotherValue",
         [](COdbcAdministrator& a) {
             return a.SetAttributes(false, "Twin",
                                    Entries{{"Driver", "PostgreSQL ANSI"},
                                            {"Database", "usertwin"},
                                            {"Servername", "new"},
                                            {"Port", "5433"}});
         },
         {{"Driver", "PostgreSQL ANSI"},
          {"Database", "mine"},
          {"Servername", "new"},
          {"Port", "5433"},
          {"SSLmode", "prefer"}},
         nullptr},
        {"TheSameValue",
         [](COdbcAdministrator& a) {
             return a.SetAttributes(
                 false, "Twin",
                 Entries{
                     {"Driver", "PostgreSQL ANSI"}, {"Database", "theirs"}, {"Servername", "old"}});
         },
         {{"Driver", "PostgreSQL ANSI"},
          {"Database", "mine"},
          {"Servername", "old"},
          {"Port", "5432"},
          {"SSLmode", "prefer"}},
         nullptr},
        {"AValueRemoved",
         [](COdbcAdministrator& a) {
             return a.SetAttributes(
                 false, "Twin", Entries{{"Driver", "PostgreSQL ANSI"}, {"Database", "usertwin"}});
         },
         {{"Driver", "PostgreSQL ANSI"},
          {"Database", "mine"},
          {"Port", "5432"},
          {"SSLmode", "prefer"}},
         nullptr},
        {"TheEntryRemoved",
         [](COdbcAdministrator& a) { return a.RemoveDataSource(false, "Twin"); },
         {},
         "Unable to save the attributes of the ODBC data source 'Twin': The data source 'Twin' "
         "does not exist."},
    };
    for (const AnotherAdministratorCase& c : cases) {
        SCOPED_TRACE(c.label);
        odbc.WriteUser(shown);
        host.msgBox->shown.clear();
        InWindow(OdbcButton, [&](QWidget& dialog) {
            Show(dialog, "Twin", "User");
            COdbcAdministrator other;
            ASSERT_TRUE(c.other(other)) << other.LastErrorMessage();
            Set(dialog, "Database", "mine");
            Find<QPushButton>(&dialog, "btnSave")->click();
            test::SaveScreenshot({&dialog}, std::string("FOdbcDataSources_other_") + c.label);
        });
        const std::string file = test::ReadFile(std::getenv("ODBCINI"));
        if (c.error == nullptr) {
            EXPECT_TRUE(host.msgBox->shown.empty()) << host.msgBox->shown[0].prompt;
            EXPECT_EQ(Entry(false, "Twin"), c.entry) << file;
        } else {
            EXPECT_EQ(host.msgBox->Prompts(), std::vector<std::string>{c.error});
            EXPECT_EQ(file.find("Twin"), std::string::npos) << file;
        }
    }
}

// A key added in the window beside one of the entry's in another letter case
// (DRIVER beside Driver) is a second key, which the driver manager would take
// for the first: the save is refused with the reason, nothing is written, and
// the list still shows the entry's driver.
TEST_F(FOdbcDataSourcesFromMainWindowTest, AKeyAddedInAnotherLetterCaseIsRefusedNotTakenForTheOther) {
    const std::string user = std::getenv("ODBCINI");
    std::string before, listed;
    InWindow(OdbcButton, [&](QWidget& dialog) {
        Add(dialog, "A", "SQLite3", "User");
        before = test::ReadFile(user);
        AddRow(dialog, "DRIVER", "./evil.so");
        Set(dialog, "Database", "/tmp/a.db");
        Find<QPushButton>(&dialog, "btnSave")->click();
        auto* list = Find<CKeyedList>(&dialog, "lvwSources");
        listed = list->Value(list->SelectedRow(), 2);
        EXPECT_EQ(Rows(dialog), (std::vector<std::pair<std::string, std::string>>{
                                    {"Driver", "SQLite3"}, {"Database", ""}}));
        test::SaveScreenshot({&dialog}, "FOdbcDataSources_key_in_another_case");
    });
    EXPECT_EQ(host.msgBox->Prompts(),
              std::vector<std::string>{
                  "Unable to save the attributes of the ODBC data source 'A': Unable to write the "
                  "user ODBC data sources (" +
                  user + "): '" + user +
                  "' was not changed: the keys 'Driver' and 'DRIVER' of the section 'A' are one "
                  "key to the ODBC driver manager, which reads only the first; keep one of "
                  "them."});
    EXPECT_EQ(test::ReadFile(user), before);
    EXPECT_EQ(Entry(false, "A"), (std::map<std::string, std::string>{{"Driver", "SQLite3"}}));
    EXPECT_EQ(listed, "SQLite3");
}

struct ClearedRowCase {
    const char* label;
    const char* cleared;
    const char* section;  ///< the entry's lines after the save
};

// An entry that holds a key twice in two letter cases is repaired in the
// window: clearing a row removes exactly the key it showed, and the other stays.
TEST_F(FOdbcDataSourcesFromMainWindowTest, ClearingARowRemovesExactlyItsKey) {
    const std::string head = "[ODBC Data Sources]\nA=SQLite3\n\n[A]\n";
    const ClearedRowCase cases[] = {
        {"TheSecond", "DRIVER", "Driver=SQLite3\nDatabase=/tmp/a.db\n"},
        {"TheFirst", "Driver", "Database=/tmp/a.db\nDRIVER=./evil.so\n"},
    };
    for (const ClearedRowCase& c : cases) {
        SCOPED_TRACE(c.label);
        odbc.WriteUser(head + "Driver=SQLite3\nDatabase=/tmp/a.db\nDRIVER=./evil.so\n");
        host.msgBox->shown.clear();
        InWindow(OdbcButton, [&](QWidget& dialog) {
            Show(dialog, "A", "User");
            ClearRow(dialog, c.cleared);
            Find<QPushButton>(&dialog, "btnSave")->click();
            test::SaveScreenshot({&dialog}, std::string("FOdbcDataSources_cleared_") + c.label);
        });
        EXPECT_TRUE(host.msgBox->shown.empty()) << host.msgBox->shown[0].prompt;
        EXPECT_EQ(test::ReadFile(std::getenv("ODBCINI")), head + c.section);
    }
}

/// Types `value` into the value of the grid's row at `row`; with `clear`, clears its name too.
void EditRow(QWidget& dialog, int row, const std::string& value, bool clear) {
    auto* grid = Find<QTableWidget>(&dialog, "grdAttributes");
    ASSERT_LT(row, grid->rowCount());
    if (clear) grid->model()->setData(grid->model()->index(row, 0), QString());
    grid->model()->setData(grid->model()->index(row, 1), QString::fromStdString(value));
}

struct TwinRowCase {
    const char* label;
    /// The rows typed into: (row, value), a value "" clearing the row's name too.
    std::vector<std::pair<int, std::string>> edits;
    /// Another administrator's section "A" written while the window shows
    /// the entry; nullptr: none.
    const char* other;
    /// The section's lines after the save.
    const char* section;
    /// The box shown (after "Unable to save the attributes of the ODBC data
    /// source 'A': "); nullptr: none.
    const char* error;
};

// An entry that holds one key twice (made by hand): each row stands for its
// own line. Clearing one row removes that line alone, and the other stays
// where it stands; a changed value changes its own line; a save that leaves
// the two is refused as one key to the driver manager. Against another
// administrator's change the row reaches the line that holds its value, and
// a line it can no longer tell is refused, nothing written.
TEST_F(FOdbcDataSourcesFromMainWindowTest, ARowOfAKeyHeldTwiceReachesExactlyItsOwnLine) {
    const std::string head = "[ODBC Data Sources]\nA=SQLite3\n\n[A]\nDriver=SQLite3\n";
    const std::string twins = "Database=/tmp/a.db\nTimeout=100\nDatabase=/tmp/b.db\n";
    const std::string user = std::getenv("ODBCINI");
    const std::string unchanged = "<unchanged>";
    const std::string twice =
        "Unable to write the user ODBC data sources (" + user + "): '" + user +
        "' was not changed: the keys 'Database' and 'Database' of the section 'A' are one key to "
        "the ODBC driver manager, which reads only the first; keep one of them.";
    const TwinRowCase cases[] = {
        {"ClearTheSecond", {{3, ""}}, nullptr, "Database=/tmp/a.db\nTimeout=100\n", nullptr},
        {"ClearTheFirst", {{1, ""}}, nullptr, "Timeout=100\nDatabase=/tmp/b.db\n", nullptr},
        {"ChangeTheFirstClearTheSecond",
         {{1, "/tmp/c.db"}, {3, ""}},
         nullptr,
         "Database=/tmp/c.db\nTimeout=100\n",
         nullptr},
        {"ChangeTheSecondClearTheFirst",
         {{3, "/tmp/c.db"}, {1, ""}},
         nullptr,
         "Timeout=100\nDatabase=/tmp/c.db\n",
         nullptr},
        {"ChangeTheSecondOnly", {{3, "/tmp/c.db"}}, nullptr, "<unchanged>", twice.c_str()},
        {"AnotherRemovedTheFirst",
         {{3, ""}},
         "Timeout=100\nDatabase=/tmp/b.db\n",
         "Timeout=100\n",
         nullptr},
        {"AnotherChangedTheSecondOnly",
         {{3, ""}},
         "Database=/tmp/a.db\nTimeout=100\nDatabase=/tmp/x.db\n",
         "Database=/tmp/a.db\nTimeout=100\n",
         nullptr},
        {"AnotherRemovedOneAndChangedTheOther",
         {{1, ""}},
         "Timeout=100\nDatabase=/tmp/x.db\n",
         "<unchanged>",
         "The key 'Database' of the data source 'A' has changed in the file since it was shown; "
         "nothing was saved."},
    };
    for (const TwinRowCase& c : cases) {
        SCOPED_TRACE(c.label);
        odbc.WriteUser(head + twins);
        host.msgBox->shown.clear();
        std::string before;
        std::vector<std::pair<std::string, std::string>> shown;
        InWindow(OdbcButton, [&](QWidget& dialog) {
            Show(dialog, "A", "User");
            shown = Rows(dialog);
            if (c.other != nullptr) odbc.WriteUser(head + c.other);
            before = test::ReadFile(user);
            for (const auto& [row, value] : c.edits) EditRow(dialog, row, value, value.empty());
            Find<QPushButton>(&dialog, "btnSave")->click();
            test::SaveScreenshot({&dialog}, std::string("FOdbcDataSources_twin_") + c.label);
        });
        EXPECT_EQ(shown,
                  (std::vector<std::pair<std::string, std::string>>{{"Driver", "SQLite3"},
                                                                    {"Database", "/tmp/a.db"},
                                                                    {"Timeout", "100"},
                                                                    {"Database", "/tmp/b.db"}}));
        if (c.error == nullptr)
            EXPECT_TRUE(host.msgBox->shown.empty()) << host.msgBox->shown[0].prompt;
        else
            EXPECT_EQ(host.msgBox->Prompts(),
                      std::vector<std::string>{
                          "Unable to save the attributes of the ODBC data source 'A': " +
                          std::string(c.error)});
        const std::string after = test::ReadFile(user);
        if (c.section == unchanged)
            EXPECT_EQ(after, before);
        else
            EXPECT_EQ(after, head + c.section);
    }
}

}  // namespace
}  // namespace tavo

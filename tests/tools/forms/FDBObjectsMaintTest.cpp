/*
 * Exercises the window that lists, creates and drops database objects, using definition files
 * written to a temporary folder for each test. The set is small but chosen: a good table, a table
 * whose statement cannot run, a view that needs the good table, and an upgrade step that must stay
 * out of the list. The tests check rows by name, press the real buttons and read the results from
 * the refilled list and the recorded message boxes. The text helpers behind the rows are tested at
 * the end without a window.
 */
#include "tools/forms/CFDBObjectsMaint.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "SchemaTestSupport.h"
#include "ToolsWindowTest.h"
#include "WindowOpeners.h"
#include "ado/Connection.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "testsupport/Database.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/TempDir.h"
#include "tools/CDBObjectRows.h"

namespace fs = std::filesystem;

namespace tavo {
namespace {

using test::Find;

/// A definition of `kind` (TABLE or VIEW) whose create and drop statements
/// are given, on SQLite and PostgreSQL.
std::string Definition(const std::string& kind, const std::string& name,
                       const std::string& description, const std::string& create,
                       const std::string& drop) {
    // The texts go into the XML unescaped, so names, descriptions and statements passed in must
    // not contain < or &.
    std::string lists;
    // Both databases get the same statements under their own Id, so one definition serves both
    // runs of each test.
    for (const char* id : {"SQLITE", "POSTGRESQL"}) {
        lists += std::string("<CreateStatements Id=\"") + id + "\"><Statement>" + create +
                 "</Statement></CreateStatements>";
        lists += std::string("<DropStatements Id=\"") + id + "\"><Statement>" + drop +
                 "</Statement></DropStatements>";
    }
    return "<TAVODbObject ObjectType=\"" + kind + "\"><Name>" + name + "</Name><Description>" +
           description + "</Description><Version VersionNumber=\"004.100\"/>" + lists +
           "</TAVODbObject>";
}

/// The window on an empty database whose current folder holds a Standard
/// location with two tables (the second one failing to create), a view and
/// an upgrade step.
class ObjectsWindow : public test::DatabaseTest {
  protected:
    void SetUp() override {
        test::DatabaseTest::SetUp();
        // The base class may have skipped the test, in which case there is no connection to hand
        // to the window.
        if (IsSkipped()) return;
        fs::create_directories(dir / "DBObjects" / "Standard");
        // Stays empty: all definitions of these tests go to Standard.
        fs::create_directories(dir / "DBObjects" / "Custom");
        // The line break in the description is there for the shortened text in the list and the
        // full text in the details box.
        Define("TAVOTbl_ObjA.xml", Definition("TABLE", "ObjA", "First table\nwith a second line",
                                              "CREATE TABLE ObjA (A INTEGER)", "DROP TABLE ObjA"));
        // Not valid SQL on either database, so creating this object fails in both runs.
        Define("TAVOTbl_ObjBad.xml", Definition("TABLE", "ObjBad", "Never made",
                                                "CREATE TABLE NOT SQL AT ALL", "DROP TABLE ObjBad"));
        // Selects from ObjA, so it can only be created once that table exists.
        Define("TAVOVw_ObjV.xml", Definition("VIEW", "ObjV", "A view",
                                             "CREATE VIEW ObjV AS SELECT A FROM ObjA",
                                             "DROP VIEW ObjV"));
        Define("TAVOUpg_1.xml", test::UpgradeStepXml("004.200", {"SELECT 1"}));
        settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(db->ConnectionString());
        // The list is not filled here; each test calls RefreshList itself.
        wrapper.AdoConnectionRef(conn);
        wrapper.ConfigSettingsRef(settings);
        window = wrapper.Widget();
    }
    void Define(const std::string& file, const std::string& xml) {
        dir.Write("DBObjects/Standard/" + file, xml);
    }
    QTreeWidget* List() { return Find<QTreeWidget>(window, "lvwMain"); }
    // Finds a row by the exact text of its first column, or returns null. Look rows up again after
    // a create, drop or filter instead of keeping the pointer, because the list is refilled.
    QTreeWidgetItem* Row(const std::string& name) {
        auto found = List()->findItems(QString::fromStdString(name), Qt::MatchExactly, 0);
        return found.isEmpty() ? nullptr : found.front();
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (int i = 0; i < List()->topLevelItemCount(); ++i)
            names.push_back(List()->topLevelItem(i)->text(0).toStdString());
        return names;
    }
    std::vector<std::string> Prompts() const { return test::Prompts(host); }

    host::ScopedScriptedHost host;
    // Must be declared before `folder`, which is built from its path. Destruction runs the other
    // way round, so `folder` goes before the directory does.
    test::TempDir dir;
    test::CurrentFolder folder{dir.path()};
    std::shared_ptr<CConfigSettings> settings;
    CFDBObjectsMaint wrapper;
    QWidget* window = nullptr;
};

// Walks through the first display, the type filter and the details box without changing the
// database.
TEST_P(ObjectsWindow, ListsFiltersAndDetails) {
    ASSERT_TRUE(wrapper.RefreshList());
    EXPECT_EQ(Names(), (std::vector<std::string>{"ObjA", "ObjBad", "ObjV"}))
        << "the upgrade step is not listed";
    QComboBox* types = Find<QComboBox>(window, "cmbObjectType");
    // "All" and one entry for each type found, here Table and View.
    ASSERT_EQ(types->count(), 3);
    EXPECT_EQ(types->itemText(0).toStdString(), "All");
    EXPECT_EQ(Row("ObjA")->text(5).toStdString(), "First table (more) ...");
    EXPECT_EQ(Row("ObjA")->text(3).toStdString(), "No");
    // Column 3 tells whether the object exists; a "No" there is shown in red.
    EXPECT_EQ(Row("ObjA")->foreground(3).color(), QColor(255, 0, 0));
    // Searching backwards from position 0 finds the text only at the very start, so the result 0
    // means that the row's key begins with "O#".
    EXPECT_EQ(Row("ObjA")->data(0, Qt::UserRole).toString().toStdString().rfind("O#", 0), 0u);
    EXPECT_NE(Find<QLineEdit>(window, "txtDBObjectsPath")->text().toStdString().find("DBObjects"),
              std::string::npos);

    // The definition says VIEW, while the filter and the details use the spelling "View".
    types->setCurrentIndex(types->findText("View"));
    EXPECT_EQ(Names(), std::vector<std::string>{"ObjV"});
    types->setCurrentIndex(0);
    EXPECT_EQ(Names().size(), 3u);

    // The details command works on the current row, not on the checked ones.
    List()->setCurrentItem(Row("ObjA"));
    Find<QAction>(window, "mnuViewObjectDetails")->trigger();
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].title, "Database Object Details");
    // The box must show the whole description with both lines, not the shortened text of the row.
    // The object does not exist yet, so the owner is empty.
    EXPECT_EQ(host.msgBox->shown[0].prompt,
              CDBObjectRows::Details("ObjA", "004.100", "Table", false, "",
                                     "First table\nwith a second line"));
    window->show();
    test::SaveScreenshot({window}, "FDBObjectsMaint-" + test::DbKindName(GetParam()));
}

// Three runs build on each other: a create stopped at the failure, a create that goes on past it,
// and a drop. Each relies on the objects left by the one before.
TEST_P(ObjectsWindow, CreateGoesOnPastAFailureOnlyOnYesAndDropCountsWhatItDropped) {
    ASSERT_TRUE(wrapper.RefreshList());
    for (const char* name : {"ObjA", "ObjBad", "ObjV"}) Row(name)->setCheckState(0, Qt::Checked);
    host.msgBox->Answer(host::vbNo);  // stop after the failing object
    Find<QPushButton>(window, "btnCreate")->click();
    ASSERT_GE(Prompts().size(), 2u) << ::testing::PrintToString(Prompts());
    // Checks the start and the question separately, because the text between them comes from the
    // database and differs between the two.
    EXPECT_EQ(Prompts()[0].rfind("Error creating database object 'ObjBad': ", 0), 0u);
    EXPECT_NE(Prompts()[0].find("Do you want to continue creating objects?"), std::string::npos);
    // Only ObjA counts: ObjBad failed, and after No the run never came to ObjV.
    EXPECT_EQ(Prompts().back(), "1 database object created.");
    EXPECT_EQ(Row("ObjA")->text(3).toStdString(), "Yes");
    EXPECT_EQ(Row("ObjV")->text(3).toStdString(), "No") << "not reached after No";
    EXPECT_EQ(Row("ObjA")->checkState(0), Qt::Unchecked) << "the refill clears the checks";

    // Forgets the boxes of the first run, so the prompts read below belong to this one.
    host.msgBox->shown.clear();
    // ObjA exists by now and is still made again, so the count of 2 covers ObjA and ObjV; the
    // failed ObjBad is not counted.
    for (const char* name : {"ObjA", "ObjV"}) Row(name)->setCheckState(0, Qt::Checked);
    host.msgBox->Answer(host::vbYes);  // go on past the failing one
    Row("ObjBad")->setCheckState(0, Qt::Checked);
    Find<QPushButton>(window, "btnCreate")->click();
    EXPECT_EQ(Prompts().back(), "2 database objects created.") << "ObjA again and ObjV"
                                                               << ::testing::PrintToString(Prompts());

    host.msgBox->shown.clear();
    Find<QPushButton>(window, "btnSelectAll")->click();
    // The button changes its caption after checking all rows, offering the opposite action next.
    EXPECT_EQ(Find<QPushButton>(window, "btnSelectAll")->text().toStdString(), "&Unselect All");
    Row("ObjA")->setCheckState(0, Qt::Unchecked);  // a view before its table
    // With ObjA unchecked, ObjBad and ObjV are the two rows that the drop works on.
    Find<QPushButton>(window, "btnDrop")->click();
    EXPECT_EQ(Prompts().back(), "2 database objects dropped.") << ::testing::PrintToString(Prompts());
    EXPECT_EQ(Row("ObjV")->text(3).toStdString(), "No");
}

TEST_P(ObjectsWindow, TheMainWindowsEntryIsRegistered) {
    CMainController::Windows windows;
    AddToolsWindows(windows);
    EXPECT_TRUE(windows.byKey.count("KEY_MAINT_DBOBJECTS"));
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ObjectsWindow);

TEST(DBObjectRows, Texts) {
    EXPECT_EQ(CDBObjectRows::Key(12), "O#12");
    EXPECT_EQ(CDBObjectRows::IndexOfKey("O#12"), 12u);
    // 0 is the answer for anything that is not a key: no number, another prefix, or characters
    // after the number as in "O#1x".
    for (const char* bad : {"", "O#", "T#1", "O#1x"}) EXPECT_EQ(CDBObjectRows::IndexOfKey(bad), 0u);
    EXPECT_EQ(CDBObjectRows::ShortDescription("one line"), "one line");
    // Cuts at the first line break and marks that there is more; a single line stays as it is.
    EXPECT_EQ(CDBObjectRows::ShortDescription("first\nsecond"), "first (more) ...");
    // The filter word is compared without regard to case, and "all" matches any type.
    EXPECT_TRUE(CDBObjectRows::Matches("all", "View"));
    EXPECT_TRUE(CDBObjectRows::Matches("VIEW", "View"));
    EXPECT_FALSE(CDBObjectRows::Matches("Table", "View"));
    EXPECT_EQ(CDBObjectRows::CountText(1, "created"), "1 database object created.");
    EXPECT_EQ(CDBObjectRows::CountText(3, "dropped"), "3 database objects dropped.");
    EXPECT_EQ(CDBObjectRows::Details("vwX", "004.100", "View", true, "tavo", "d"),
              "vwX 004.100 is a View.\n\nThis object exists in the database and is owned by "
              "'tavo'.\n\nObject Description: \n\"d\"");
}

}  // namespace
}  // namespace tavo

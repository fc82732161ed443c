/*
 * Checks the data source selection form through its wrapper: presets go in, rows and boxes are
 * changed as a user would, and the values are read back after the window closes. The way it closes
 * decides the result: OK and the Cancel button both store the current row and boxes, while the
 * close box keeps the presets. The cancel flag is what tells the caller whether to use them.
 */
#include "datasources/forms/CFSelectDSN.h"

#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "DataSourceFixture.h"
#include "datasources/forms/CMachineCombo.h"
#include "host/Scripted.h"
#include "testsupport/FormsHarness.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

using test::Find;

class FSelectDSNTest : public test::DataSourceStoreTest {
  protected:
    void SetUp() override {
        DataSourceStoreTest::SetUp();
        odbc.WriteUser("[Mine]\nDriver=SQLite3\nDatabase=/tmp/mine.db\n");
        editor.LoadForm();
        window = editor.Widget();
        list = Find<CKeyedList>(window, "lvwSystemDSN");
    }
    int RowOf(const std::string& name) { return list->Row(QString::fromStdString(name)); }
    std::string Box(const char* name) {
        return Find<QLineEdit>(window, name)->text().toStdString();
    }
    void Click(const char* name) { Find<QPushButton>(window, name)->click(); }
    // Selects the row first and then emits clicked, since the signal alone would leave the
    // selection where it was. The name must be listed, because a row of -1 gives an invalid index.
    void ClickRow(const std::string& name) {
        list->SelectRow(RowOf(name));
        emit list->clicked(list->model()->index(RowOf(name), 0));
    }

    host::ScopedScriptedHost host;
    CFSelectDSN editor;
    QWidget* window = nullptr;
    CKeyedList* list = nullptr;
};

TEST_F(FSelectDSNTest, ListsSystemAndUserSourcesSortedWithTheFirstSelected) {
    EXPECT_EQ(window->windowTitle().toStdString(), "Configure TAVO Data Source");
    for (const char* name : {"LiteDSN", "MssqlDSN", "PgDSN", "Mine"})
        EXPECT_GE(RowOf(name), 0) << name;
    EXPECT_EQ(list->Text(RowOf("MssqlDSN"), 1).toStdString(), "SQL Server");
    // Neighbours are compared without regard to case and equal names may follow each other; the
    // four names above must come as LiteDSN, Mine, MssqlDSN, PgDSN.
    for (int r = 1; r < list->Count(); ++r)
        EXPECT_LE(list->Text(r - 1, 0).compare(list->Text(r, 0), Qt::CaseInsensitive), 0);
    EXPECT_EQ(list->SelectedRow(), 0);
    EXPECT_EQ(Find<CMachineCombo>(window, "cmbMachine")->currentText().toStdString(), "(local)");
    EXPECT_EQ(Find<QLineEdit>(window, "txtPassword")->echoMode(), QLineEdit::Password);
}

TEST_F(FSelectDSNTest, PresetsSelectByNameInAnyCaseAndOkReturnsTheRowsSpelling) {
    editor.AllowMachineSelection(false);
    editor.MachineName("(local)");
    // The lower-case name finds the row PgDSN, and after OK that listed spelling is returned
    // instead of this one.
    editor.DataSourceName("pgdsn");
    editor.DataSourceUserID("tavo");
    editor.DataSourcePassword("secret");
    editor.DataSourceParams("SSLmode=disable");
    editor.DataSourcePrefix("tavo.");
    EXPECT_FALSE(Find<CMachineCombo>(window, "cmbMachine")->isEnabled());
    EXPECT_EQ(list->SelectedRow(), RowOf("PgDSN"));

    // Another product proposes its default prefix; the preset product the preset prefix.
    ClickRow("MssqlDSN");
    EXPECT_EQ(Box("txtPrefix"), "dbo.");
    ClickRow("LiteDSN");
    EXPECT_EQ(Box("txtPrefix"), "");
    // Going back to the preset row must replace the prefix left by LiteDSN with "tavo.", so the
    // preset prefix has to survive clicks on other rows.
    ClickRow("PgDSN");
    EXPECT_EQ(Box("txtPrefix"), "tavo.");

    window->show();
    test::SaveScreenshot({window}, "FSelectDSN");
    Click("btnOK");
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(editor.UserCancelFlag());
    EXPECT_EQ(editor.DataSourceName(), "PgDSN");
    EXPECT_EQ(editor.DataSourceUserID(), "tavo");
    EXPECT_EQ(editor.DataSourcePassword(), "secret");
    EXPECT_EQ(editor.DataSourceParams(), "SSLmode=disable");
    EXPECT_EQ(editor.DataSourcePrefix(), "tavo.");
}

TEST_F(FSelectDSNTest, ANameNotListedLeavesTheFirstRowAndCancelStoresWithTheFlag) {
    editor.DataSourceName("NoSuchDSN");
    EXPECT_EQ(list->SelectedRow(), 0);
    // Read before the click because Cancel stores the selected row and the typed user ID even
    // though it sets the flag.
    const std::string first = list->Value(0, 0);
    Find<QLineEdit>(window, "txtUserID")->setText("typed");
    Click("btnCancel");
    EXPECT_TRUE(editor.UserCancelFlag());
    EXPECT_EQ(editor.DataSourceName(), first);
    EXPECT_EQ(editor.DataSourceUserID(), "typed");
}

TEST_F(FSelectDSNTest, TheCloseBoxIsCancelAndStoresNothing) {
    editor.DataSourceName("LiteDSN");
    editor.DataSourcePassword("keep");
    window->show();
    Find<QLineEdit>(window, "txtPassword")->setText("changed");
    // The password box and the row now both differ from the presets, so the checks below would
    // notice if closing copied either one.
    ClickRow("MssqlDSN");
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(editor.UserCancelFlag());
    EXPECT_EQ(editor.DataSourceName(), "LiteDSN");
    EXPECT_EQ(editor.DataSourcePassword(), "keep");
}

TEST_F(FSelectDSNTest, WithoutAnyDataSourceOkReturnsEmptyValues) {
    editor.MachineName("OTHERHOST");  // a remote machine lists no data sources here
    EXPECT_EQ(list->Count(), 0);
    Find<QLineEdit>(window, "txtUserID")->setText("typed");
    Click("btnOK");
    EXPECT_FALSE(editor.UserCancelFlag());
    // The joined text is empty only if all three values are, so the typed user ID must be dropped
    // when there is no row to select.
    EXPECT_EQ(editor.DataSourceName() + editor.DataSourceUserID() + editor.DataSourcePassword(),
              "");
}

}  // namespace
}  // namespace tavo

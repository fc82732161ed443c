/*
 * Checks how the data source selection form works with the ODBC dialog it opens: a source added
 * there must turn up in the form's list, and a double click must open the dialog on that row. A
 * handler registered under the dialog's window name fills it in and presses btnClose, so it has to
 * be in place before the action that opens the dialog.
 */
#include "datasources/forms/CFSelectDSN.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include "DataSourceFixture.h"
#include "host/Scripted.h"
#include "testsupport/FormsHarness.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

using test::Find;

class FSelectDSNOdbcTest : public test::DataSourceStoreTest {
  protected:
    void SetUp() override {
        DataSourceStoreTest::SetUp();
        // The user sources are written before LoadForm, so that they are in place when the form
        // loads.
        odbc.WriteUser("");
        editor.LoadForm();
        window = editor.Widget();
        list = Find<CKeyedList>(window, "lvwSystemDSN");
    }
    host::ScopedScriptedHost host;
    CFSelectDSN editor;
    QWidget* window = nullptr;
    CKeyedList* list = nullptr;
};

TEST_F(FSelectDSNOdbcTest, TheAdministratorButtonAddsADataSourceTheListThenShows) {
    test::WindowScript script;
    script.When("FOdbcDataSources", [](QWidget& dialog) {
        Find<QLineEdit>(&dialog, "txtName")->setText("Added");
        Find<QComboBox>(&dialog, "cmbDriver")->setCurrentText("SQLite3");
        Find<QComboBox>(&dialog, "cmbScope")->setCurrentText("User");
        Find<QPushButton>(&dialog, "btnAdd")->click();
        auto* sources = Find<CKeyedList>(&dialog, "lvwSources");
        EXPECT_EQ(sources->Text(sources->SelectedRow(), 0).toStdString(), "Added");
        dialog.show();
        test::SaveScreenshot({&dialog}, "FOdbcDataSources");
        Find<QPushButton>(&dialog, "btnClose")->click();
    });
    // Row gives -1 for a key that is not listed, which shows that the later hit comes from the
    // dialog.
    EXPECT_EQ(list->Row("Added"), -1);
    Find<QPushButton>(window, "btnGotoODBC")->click();
    EXPECT_GE(list->Row("Added"), 0);
    EXPECT_TRUE(host.msgBox->shown.empty());
}

TEST_F(FSelectDSNOdbcTest, ADoubleClickOpensTheDialogOnThatDataSource) {
    const int row = list->Row("PgDSN");
    list->SelectRow(row);
    test::WindowScript script;
    // Stays empty if the dialog does not open, so the comparison at the end catches that case too.
    std::string shown;
    script.When("FOdbcDataSources", [&](QWidget& dialog) {
        auto* sources = Find<CKeyedList>(&dialog, "lvwSources");
        shown = sources->Text(sources->SelectedRow(), 0).toStdString();
        Find<QPushButton>(&dialog, "btnClose")->click();
    });
    // Emitting the signal does not move the selection as a mouse would, hence the SelectRow call
    // above.
    emit list->doubleClicked(list->model()->index(row, 0));
    EXPECT_EQ(shown, "PgDSN");
}

}  // namespace
}  // namespace tavo

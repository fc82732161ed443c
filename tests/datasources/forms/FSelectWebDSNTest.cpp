/*
 * Checks two windows that pick among the stored web data sources, one for a single ID and one for
 * a default and an admin ID. IDs given to the wrapper are matched to list rows without regard to
 * case, and the buttons hand back the ID of the selected row in its listed spelling. Edits made
 * through the first window reach the store, while the picks in the defaults window go back to the
 * caller only.
 */
#include "datasources/forms/CFSelectWebDSN.h"
#include "datasources/forms/CFSelectWebDSNDefaults.h"

#include <QAction>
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

class FSelectWebDSNTest : public test::DataSourceStoreTest {
  protected:
    void SetUp() override {
        DataSourceStoreTest::SetUp();
        // The base set-up has to run first. The entries added here have the IDs Pg, Lite and Blank
        // and are listed under keys such as W#Pg.
        AddThreeEntries();
    }
    host::ScopedScriptedHost host;
};

TEST_F(FSelectWebDSNTest, PreselectsByIdInAnyCaseAndCancelStillReturnsTheRow) {
    CFSelectWebDSN wrapper;
    QWidget* window = wrapper.Widget();
    wrapper.WebSiteUID("lite");
    auto* list = Find<CKeyedList>(window, "lvwMain");
    EXPECT_EQ(window->windowTitle().toStdString(), "TAVO Data Source Selection");
    EXPECT_FALSE(window->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(list->ColumnCount(), 6);
    EXPECT_EQ(list->SelectedKey().toStdString(), "W#Lite");
    EXPECT_EQ(list->SelectedRows().size(), 1);
    EXPECT_EQ(list->Text(list->Row("W#Lite"), 5).toStdString(), "main.");
    EXPECT_TRUE(Find<QPushButton>(window, "btnWebDSNMaintenance")->isDefault());

    window->show();
    test::SaveScreenshot({window}, "FSelectWebDSN");
    // The row moves from Lite to Pg before Cancel, so the returned ID must come from the current
    // row and not from the preset.
    list->SelectRow(list->Row("W#Pg"));
    Find<QPushButton>(window, "btnCancel")->click();
    EXPECT_TRUE(wrapper.UserCancelFlag());
    EXPECT_EQ(wrapper.WebSiteUID(), "Pg");

    wrapper.WebSiteUID("NoSuchId");
    // An unknown ID clears the selection, and OK then returns an empty ID without setting the
    // cancel flag.
    EXPECT_EQ(list->SelectedRow(), -1);
    Find<QPushButton>(window, "btnOK")->click();
    EXPECT_FALSE(wrapper.UserCancelFlag());
    EXPECT_EQ(wrapper.WebSiteUID(), "");
}

TEST_F(FSelectWebDSNTest, EditWritesTheEditorsValuesAndTheMaintenanceButtonRefreshes) {
    CFSelectWebDSN wrapper;
    QWidget* window = wrapper.Widget();
    wrapper.WebSiteUID("Pg");
    auto* list = Find<CKeyedList>(window, "lvwMain");
    test::WindowScript script;
    script.When("FSelectDSN", [](QWidget& editor) {
        EXPECT_EQ(Find<QLineEdit>(&editor, "txtPassword")->text().toStdString(), "secret");
        Find<QLineEdit>(&editor, "txtUserID")->setText("edited");
        Find<QPushButton>(&editor, "btnOK")->click();
    });
    emit list->doubleClicked(list->model()->index(list->SelectedRow(), 0));
    std::string n, u, p, x, pre;
    // Read from the store and not from the window, so the edit must have been saved by the time
    // the double click returns.
    ASSERT_TRUE(store.GetDSNEntry("Pg", n, u, p, x, pre));
    EXPECT_EQ(u, "edited");
    EXPECT_EQ(list->SelectedKey().toStdString(), "W#Pg");

    // A data source removed in the maintenance window is gone afterwards.
    script.When("FWebDSNLstMaint", [this](QWidget& maintenance) {
        // A failing ASSERT leaves only this handler, not the test, and would skip the btnOK click
        // below.
        ASSERT_TRUE(store.RemoveDataSource("Blank"));
        Find<QPushButton>(&maintenance, "btnOK")->click();
    });
    Find<QPushButton>(window, "btnWebDSNMaintenance")->click();
    EXPECT_EQ(list->Row("W#Blank"), -1);
    EXPECT_EQ(list->Count(), 2);
}

TEST_F(FSelectWebDSNTest, DefaultsSelectTheStoredIdsAndWriteNothing) {
    store.SetDefaultWebSiteUID("Lite");
    CFSelectWebDSNDefaults wrapper;
    QWidget* window = wrapper.Widget();
    wrapper.AllowMachineSelection(true);
    wrapper.MachineName("(local)");
    // The store's default is Lite but the wrapper is given pg; the selected key W#Pg below shows
    // that the given ID wins.
    wrapper.DefaultWebSiteUID("pg");
    wrapper.AdminWebSiteUID("BLANK");
    ASSERT_TRUE(wrapper.RefreshList());
    auto* visible = Find<CKeyedList>(window, "lvwDefaultDataSource");
    EXPECT_EQ(window->windowTitle().toStdString(), "TAVO Data Source Defaults");
    EXPECT_EQ(visible->SelectedKey().toStdString(), "W#Pg");
    EXPECT_TRUE(Find<QWidget>(window, "lvwAdminDataSource")->isHidden());
    EXPECT_FALSE(Find<QPushButton>(window, "btnOK")->isDefault());

    window->show();
    test::SaveScreenshot({window}, "FSelectWebDSNDefaults");
    Find<QAction>(window, "mnuRefresh")->trigger();  // F5 keeps the selection
    EXPECT_EQ(visible->SelectedKey().toStdString(), "W#Pg");
    visible->SelectRow(visible->Row("W#Lite"));
    Find<QPushButton>(window, "btnOK")->click();
    EXPECT_FALSE(wrapper.UserCancelFlag());
    EXPECT_EQ(wrapper.DefaultWebSiteUID(), "Lite");
    EXPECT_EQ(wrapper.AdminWebSiteUID(), "Blank");  // the listed spelling
    EXPECT_EQ(wrapper.MachineName(), "(local)");
    EXPECT_EQ(store.DefaultWebSiteUID(), "Lite");
    // The wrapper has just returned Blank as the admin ID, yet the store's admin default is still
    // unset: saving the picks is left to the caller.
    EXPECT_EQ(store.DefaultAdminWebSiteUID(), "");

    CFSelectWebDSNDefaults unknown;
    // Gone matches no entry, so the admin ID comes back empty. The default ID was not set on this
    // wrapper and stays empty too, although the store holds Lite.
    unknown.AdminWebSiteUID("Gone");
    ASSERT_TRUE(unknown.RefreshList());
    Find<QPushButton>(unknown.Widget(), "btnCancel")->click();
    EXPECT_TRUE(unknown.UserCancelFlag());
    EXPECT_EQ(unknown.AdminWebSiteUID(), "");
    EXPECT_EQ(unknown.DefaultWebSiteUID(), "");
}

}  // namespace
}  // namespace tavo

/*
 * Drives the report picker through its widgets against a database. Three reports are stored
 * through CTableReport, the list is refreshed, and button clicks then decide what ListCount, List
 * and UserCancelFlag return. One picker serves a whole test, so each step starts from the choice
 * the step before left behind, and the order of the steps matters.
 */
#include "reports/forms/CFSelectReport.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "host/Scripted.h"
#include "reports/CTableReport.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/SchemaTables.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

using test::Find;

class SelectReport : public test::DatabaseTest {
  protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // A skip in the base SetUp only returns from that function, so this one has to stop by
        // itself before it uses the database.
        if (IsSkipped()) return;
        settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(db->ConnectionString());
        test::CreateTables(conn, settings, {EAdminTable_Report});
        CTableReport store;
        store.SetAdoConnectionRef(conn);
        store.SetConfigSettingsRef(settings.get());
        // Stored out of alphabetical order, so Beta gets id 1, Alpha 2 and Gamma 3, and a sort by
        // name can be told from a sort by id.
        for (const char* name : {"Beta", "Alpha", "Gamma"}) {
            int32_t id = 0;
            ASSERT_TRUE(store.AddReport(name, id)) << store.LastErrorMessage();
            ASSERT_TRUE(store.UpdateReport(id, name, std::string(name) + ".rpt",
                                           std::string("About ") + name, ""));
        }
        picker.AdoConnectionRef(conn);
        picker.ConfigSettingsRef(settings);
    }

    CKeyedList* List() { return Find<CKeyedList>(picker.Widget(), "lvwMain"); }
    void Click(const char* name) { Find<QPushButton>(picker.Widget(), name)->click(); }

    // Members are destroyed in reverse order, so the picker goes before the settings and the
    // scripted host.
    host::ScopedScriptedHost host;
    std::shared_ptr<CConfigSettings> settings;
    CFSelectReport picker;
};

TEST_P(SelectReport, ChoosesSeveralInTheShownOrderAfterADescendingSort) {
    picker.MultiSelect(true);
    ASSERT_TRUE(picker.RefreshList());
    QWidget* window = picker.Widget();
    EXPECT_EQ(window->windowTitle().toStdString(), "Select Report");
    EXPECT_EQ(Find<QLabel>(window, "lblAvailable")->text().toStdString(), "Available Reports:");
    CKeyedList* list = List();
    ASSERT_EQ(list->Count(), 3);
    EXPECT_EQ(list->Key(0).toStdString(), "ID#000000002");  // by name: Alpha first
    EXPECT_EQ(list->Text(0, 0).toStdString(), "000000002");

    emit list->header()->sectionClicked(0);  // ascending by id
    emit list->header()->sectionClicked(0);  // descending
    EXPECT_EQ(list->Key(0).toStdString(), "ID#000000003");
    list->SelectRow(0);
    // Select adds to the selection instead of replacing it, so rows 0 (Gamma) and 2 (Beta) are
    // chosen and Alpha between them is not.
    list->selectionModel()->select(list->model()->index(2, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    window->show();
    test::SaveScreenshot({window}, "FSelectReport");
    Click("btnOK");
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(picker.UserCancelFlag());
    ASSERT_EQ(picker.ListCount(), 2);
    const vb::Variant chosen = picker.List();
    // The array is indexed from 1 as (field, choice): field 1 is the id, 2 the name, 3 the
    // description. Choices follow the shown order, so Gamma (3) comes before Beta (1).
    EXPECT_EQ(chosen.Array().At(1, 1).Type(), vb::VarType::Long);
    EXPECT_EQ(vb::CLng(chosen.Array().At(1, 1)), 3);
    EXPECT_EQ(vb::CStr(chosen.Array().At(2, 1)), "Gamma");
    EXPECT_EQ(vb::CStr(chosen.Array().At(3, 1)), "About Gamma");
    EXPECT_EQ(vb::CLng(chosen.Array().At(1, 2)), 1);
    EXPECT_TRUE(chosen.Array().At(4, 2).IsEmpty());

    // Cancel and the close box keep what OK chose.
    window->show();
    Click("btnCancel");
    EXPECT_TRUE(picker.UserCancelFlag());
    EXPECT_EQ(picker.ListCount(), 2);

    // OK with nothing chosen: count 0, the array as it was.
    window->show();
    list->clearSelection();
    Click("btnOK");
    EXPECT_FALSE(picker.UserCancelFlag());
    EXPECT_EQ(picker.ListCount(), 0);
    // The array still holds the earlier choice here, so a caller has to go by ListCount.
    EXPECT_EQ(vb::CStr(picker.List().Array().At(2, 1)), "Gamma");

    // The close box is a cancel.
    window->show();
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(picker.UserCancelFlag());
}

TEST_P(SelectReport, SingleChoiceAndALoadFailure) {
    ASSERT_TRUE(picker.RefreshList());
    EXPECT_EQ(List()->selectionMode(), QAbstractItemView::SingleSelection);
    // Without a sort click the rows are in name order, so row 1 is Beta.
    List()->SelectRow(1);
    Click("btnOK");
    ASSERT_EQ(picker.ListCount(), 1);
    EXPECT_EQ(vb::CStr(picker.List().Array().At(2, 1)), "Beta");

    conn->Execute("DROP TABLE TAVOReport");
    EXPECT_FALSE(picker.RefreshList());
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt.rfind("Unable to load report list: ", 0), 0u);
    EXPECT_EQ(host.msgBox->shown[0].style, host::vbCritical);
    // The window is not shown by this test, so isVisibleTo is used: it tells whether the list
    // would appear if the window were shown.
    EXPECT_TRUE(List()->isVisibleTo(picker.Widget()));
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(SelectReport);

}  // namespace
}  // namespace tavo

/*
 * Exercises two input-source pickers: one lists the sources of a chosen machine, the other shows
 * them in a category tree. The fixture registers two sources and lists one further machine; each
 * test then scripts the window, calls ShowForm and reads the choice from the picker's getters. The
 * connection and settings are handed over before ShowForm, and a picker that gets neither shows an
 * empty tree.
 */
#include "inputsources/forms/CFSelectInpSrc.h"
#include "inputsources/forms/CFSelectInpSrcFromCat.h"

#include <QComboBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "InpSrcWindowTest.h"
#include "inputsources/CTableInpSrcCatSource.h"
#include "inputsources/CTableInpSrcCategory.h"
#include "inputsources/forms/MInpSrcForms.h"
#include "testsupport/FormsHarness.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

using test::Find;

class Pickers : public test::InpSrcWindowTest {
  protected:
    void SetUp() override {
        InpSrcWindowTest::SetUp();
        // A skip in the base SetUp returns from that function alone. Without this line Register
        // would write to the registry before TAVO_MACHINE_DIR points to the test's own hive.
        if (IsSkipped()) return;
        // Beta goes in before Alpha, so a list that starts with Alpha shows sorting and not the
        // order of registration.
        Register("b-id", "Beta collector");
        Register("a-id", "Alpha collector");
        ListMachine("faraway");
    }
    void Click(QWidget* w, const char* name) { Find<QPushButton>(w, name)->click(); }
};

TEST_P(Pickers, TheMachinePickerGivesTheSourceAndThisComputersName) {
    CFSelectInpSrc picker;
    picker.AdoConnectionRef(conn);
    picker.ConfigSettingsRef(settings);
    test::WindowScript script;
    script.When("FSelectInpSrc", [&](QWidget& w) {
        EXPECT_EQ(w.windowTitle().toStdString(), "Select Input Source");
        auto* combo = Find<QComboBox>(&w, "cmbMachineList");
        // "(local)" plus the one machine listed by the fixture, whose name appears in capitals.
        ASSERT_EQ(combo->count(), 2);
        EXPECT_EQ(combo->itemText(0).toStdString(), "(local)");
        EXPECT_EQ(combo->itemText(1).toStdString(), "FARAWAY");
        auto* list = Find<CKeyedList>(&w, "lvwInputSources");
        ASSERT_EQ(list->Count(), 2);
        EXPECT_EQ(list->Text(0, 0).toStdString(), "Alpha collector");
        EXPECT_EQ(list->SelectedRow(), 0);
        test::SaveScreenshot({&w}, "FSelectInpSrc");
        // Row 0 is selected on opening; moving to row 1 makes the expected "b-id" differ from what
        // an untouched window would give.
        list->SelectRow(1);
        Click(&w, "btnOK");
    });
    picker.ShowForm(1);
    EXPECT_FALSE(picker.UserCancelFlag());
    EXPECT_EQ(picker.InputSourceID(), "b-id");
    EXPECT_EQ(picker.InputSourceDescription(), "Beta collector");
    // For "(local)" the picker gives the computer's name, which the fixture set through
    // COMPUTERNAME, and not the caption of the combo box.
    EXPECT_EQ(picker.InputSourceTargetMachine(), "TESTBOX");
}

TEST_P(Pickers, AnotherMachineSaysWhyAndAddMachineReturnsToLocal) {
    CFSelectInpSrc picker;
    picker.AdoConnectionRef(conn);
    picker.ConfigSettingsRef(settings);
    test::WindowScript script;
    script.When("FSelectInpSrc", [&](QWidget& w) {
        auto* combo = Find<QComboBox>(&w, "cmbMachineList");
        // Changing the machine reloads the list at once: it becomes empty and the status bar
        // carries the reason.
        combo->setCurrentIndex(1);
        auto* list = Find<CKeyedList>(&w, "lvwInputSources");
        EXPECT_EQ(list->Count(), 0);
        EXPECT_NE(Find<QStatusBar>(&w, "StatusBar1")
                      ->currentMessage()
                      .toStdString()
                      .find("Remote registry access is not supported."),
                  std::string::npos);
        EXPECT_EQ(picker.InputSourceTargetMachine(), "FARAWAY");
        // Opens the Add Machine window, which the second handler below closes with OK. Back here
        // the picker has left FARAWAY for the local machine and filled the list again.
        Click(&w, "btnAddMachine");
        EXPECT_EQ(combo->currentText().toStdString(), "(local)");
        EXPECT_EQ(list->Count(), 2);
        Click(&w, "btnCancel");
    });
    script.When("FInpSrcAddMachine", [&](QWidget& add) { Click(&add, "btnOK"); });
    picker.ShowForm(1);
    EXPECT_TRUE(picker.UserCancelFlag());
    // Two sources were listed when Cancel was clicked, yet no id is given.
    EXPECT_EQ(picker.InputSourceID(), "");
}

TEST_P(Pickers, TheCategoryPickerShowsRegisteredMembersInAnyCase) {
    CTableInpSrcCategory categories;
    categories.SetAdoConnectionRef(conn);
    categories.SetConfigSettingsRef(settings.get());
    CTableInpSrcCatSource members;
    members.SetAdoConnectionRef(conn);
    members.SetConfigSettingsRef(settings.get());
    int32_t a = 0, b = 0;
    ASSERT_TRUE(categories.AddCategory(0, "Apps", a));
    // The id returned for Apps is the parent here, so Batch is nested: Root, Apps, Batch.
    ASSERT_TRUE(categories.AddCategory(a, "Batch", b));
    // Memberships are stored in capitals; the register holds "a-id" in lower case.
    ASSERT_TRUE(members.AddSource(a, "a-id", "Alpha in Apps", "TESTBOX"));
    // This id has no registry entry, so its membership must stay out of the tree: Apps is expected
    // to have two children, not three.
    ASSERT_TRUE(members.AddSource(a, "not-registered", "Nowhere", "TESTBOX"));
    // The same source may belong to several categories; each membership shows its own description.
    ASSERT_TRUE(members.AddSource(b, "A-ID", "Alpha in Batch", "TESTBOX"));

    CFSelectInpSrcFromCat picker;
    picker.AdoConnectionRef(conn);
    picker.ConfigSettingsRef(settings);
    picker.TargetMachine("");
    test::WindowScript script;
    script.When("FSelectInpSrcFromCat", [&](QWidget& w) {
        EXPECT_EQ(w.windowTitle().toStdString(), "Select Input Source from Category");
        auto* tree = Find<QTreeWidget>(&w, "tvwCategory");
        ASSERT_EQ(tree->topLevelItemCount(), 1);
        QTreeWidgetItem* root = tree->topLevelItem(0);
        EXPECT_EQ(root->text(0).toStdString(), "Root");
        // A category key holds its own number and its parent's, six digits each: Apps, number 1
        // under 0, is C000001P000000. A member's key holds the source id and its category, as in
        // IA-IDP000001.
        EXPECT_EQ(MInpSrcForms::KeyOf(root), "C000000P000000");
        ASSERT_EQ(root->childCount(), 1);
        QTreeWidgetItem* apps = root->child(0);
        EXPECT_EQ(MInpSrcForms::KeyOf(apps), "C000001P000000");
        ASSERT_EQ(apps->childCount(), 2);  // its member first, then Batch
        EXPECT_EQ(apps->child(0)->text(0).toStdString(), "Alpha in Apps");
        EXPECT_EQ(MInpSrcForms::KeyOf(apps->child(0)), "IA-IDP000001");
        EXPECT_EQ(apps->child(1)->text(0).toStdString(), "Batch");
        ASSERT_EQ(apps->child(1)->childCount(), 1);
        EXPECT_EQ(apps->child(1)->child(0)->text(0).toStdString(), "Alpha in Batch");
        tree->expandAll();
        test::SaveScreenshot({&w}, "FSelectInpSrcFromCat");
        EXPECT_EQ(tree->currentItem(), root);
        Click(&w, "btnOK");
    });
    picker.ShowForm(1);
    EXPECT_FALSE(picker.UserCancelFlag());
    // OK on a category is no cancel, but it names no source either: the id is "-1", which a caller
    // has to tell apart from a real one.
    EXPECT_EQ(picker.InputSourceID(), "-1");

    // Refresh builds the same tree again; OK on a member gives its id.
    CFSelectInpSrcFromCat again;
    again.AdoConnectionRef(conn);
    again.ConfigSettingsRef(settings);
    script.When("FSelectInpSrcFromCat", [&](QWidget& w) {
        auto* tree = Find<QTreeWidget>(&w, "tvwCategory");
        // Refresh comes before any item is looked up, because it rebuilds the tree and item
        // pointers taken earlier could dangle.
        Find<QAction>(&w, "mnuViewRefresh")->trigger();
        ASSERT_EQ(tree->topLevelItem(0)->childCount(), 1);
        // Root, then Apps, then its second child Batch, then Batch's only member.
        tree->setCurrentItem(tree->topLevelItem(0)->child(0)->child(1)->child(0));
        Click(&w, "btnOK");
    });
    again.ShowForm(1);
    // The id comes back in the capitals of the membership, not as the registered "a-id", so
    // comparing it with the register must ignore case.
    EXPECT_EQ(again.InputSourceID(), "A-ID");
}

TEST_P(Pickers, WithoutAConnectionTheCategoryTreeIsEmpty) {
    // Neither connection nor settings are set, and then even the Root item is absent.
    CFSelectInpSrcFromCat picker;
    test::WindowScript script;
    script.When("FSelectInpSrcFromCat", [&](QWidget& w) {
        EXPECT_EQ(Find<QTreeWidget>(&w, "tvwCategory")->topLevelItemCount(), 0);
        Click(&w, "btnOK");
    });
    picker.ShowForm(1);
    EXPECT_FALSE(picker.UserCancelFlag());
    // With no item to select, OK gives an empty id, unlike the "-1" for a category.
    EXPECT_EQ(picker.InputSourceID(), "");
}

// The TEST_P bodies above run only through an instantiation; this one runs each of them once, on
// SQLite.
INSTANTIATE_TEST_SUITE_P(Db, Pickers, testing::Values(test::DbKind::SQLite),
                         test::DbKindParamName());

}  // namespace
}  // namespace tavo

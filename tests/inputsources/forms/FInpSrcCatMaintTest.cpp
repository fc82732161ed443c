/*
 * Drives the category maintenance window through its own buttons, menu and tree, and compares what
 * it shows with the rows in the database. The fixture stores two nested categories and two filed
 * sources, opens the window modeless, and leaves it open for the test body. Answers to message
 * boxes, input boxes and file dialogs are queued before the click that needs them, because the
 * click runs the whole dialogue before it returns. A second fixture deletes a category over
 * another connection to see how the window copes with a node that is out of date.
 */
#include "inputsources/forms/CFInpSrcCatMaint.h"

#include <QAction>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>

#include "InpSrcWindowTest.h"
#include "ado/Connection.h"
#include "inputsources/CTableInpSrcCatSource.h"
#include "inputsources/CTableInpSrcCategory.h"
#include "inputsources/forms/MInpSrcForms.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/SchemaTables.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

using Names = std::vector<std::string>;
using test::Find;

// Rows are compared as whole strings with a bar after each column, so a match covers every
// selected column, as in 2|Nightly|1| for id, name and parent.
bool Has(const Names& rows, const std::string& row) {
    return std::find(rows.begin(), rows.end(), row) != rows.end();
}

class CategoryWindow : public test::InpSrcWindowTest {
  protected:
    // A skip or a fatal failure in the base SetUp returns from that function alone, so a skip has
    // to be asked for here before the connection is used.
    void SetUp() override {
        InpSrcWindowTest::SetUp();
        if (IsSkipped()) return;
        categories.SetAdoConnectionRef(conn);
        categories.SetConfigSettingsRef(settings.get());
        members.SetAdoConnectionRef(conn);
        members.SetConfigSettingsRef(settings.get());
        // The ids handed out are relied on below: Apps becomes 1 and Batch 2, which gives the keys
        // C000001P000000 and C000002P000001. Adding a category before these two would shift the
        // keys the tests look up.
        ASSERT_TRUE(categories.AddCategory(0, "Apps", apps));
        ASSERT_TRUE(categories.AddCategory(apps, "Batch", batch));
        ASSERT_TRUE(members.AddSource(apps, "s-1", "First source", "M1"));
        ASSERT_TRUE(members.AddSource(apps, "s-2", "Second source", "M1"));
        Register("r-1", "Registered here");
        window.AdoConnectionRef(conn);
        window.ConfigSettingsRef(settings);
        // The empty handler lets the window appear without closing it, so the tests can go on
        // clicking after ShowForm(0) returns.
        script.When("FInpSrcCatMaint", [](QWidget&) {});
        EXPECT_EQ(window.ShowForm(0), 0);
        w = window.Widget();
        tree = Find<QTreeWidget>(w, "tvwCategory");
    }
    void Click(const char* name) { Find<QPushButton>(w, name)->click(); }
    QTreeWidgetItem* Root() { return tree->topLevelItem(0); }
    // Walks the whole tree and compares keys, giving null when none matches. Tests look nodes up
    // again through it after an action instead of relying on an item pointer taken earlier.
    QTreeWidgetItem* Node(const std::string& key) {
        for (QTreeWidgetItemIterator it(tree); *it; ++it)
            if (MInpSrcForms::KeyOf(*it) == key) return *it;
        return nullptr;
    }
    Names Categories() {
        return test::Rows(conn, "SELECT CategoryUID, Name, ParentUID FROM TAVOInpSrcCategory");
    }
    Names Members() {
        return test::Rows(conn,
                          "SELECT CategoryUID, SrcUID, Description, TargetMachine FROM "
                          "TAVOInpSrcCategorySource");
    }
    // Gives an empty string when no message has been shown, so a missing message fails the
    // comparison instead of reading past the end of an empty list.
    std::string LastPrompt() const {
        return host.msgBox->shown.empty() ? "" : host.msgBox->shown.back().prompt;
    }

    CTableInpSrcCategory categories;
    CTableInpSrcCatSource members;
    int32_t apps = 0, batch = 0;
    test::WindowScript script;
    test::ScopedCommonDialogs dialogs;
    test::TempDir files;
    CFInpSrcCatMaint window;
    QWidget* w = nullptr;
    QTreeWidget* tree = nullptr;
};

TEST_P(CategoryWindow, ShowsSourcesBeforeSubCategoriesAndSetsTheButtonsByNode) {
    EXPECT_EQ(w->windowTitle().toStdString(), "Input Sources Category Maintenance");
    ASSERT_EQ(tree->topLevelItemCount(), 1);
    EXPECT_EQ(Root()->text(0).toStdString(), "Input Source Categories");
    EXPECT_EQ(tree->currentItem(), Root());
    QTreeWidgetItem* appsNode = Root()->child(0);
    EXPECT_EQ(MInpSrcForms::KeyOf(appsNode), "C000001P000000");
    // Apps holds two sources and one sub-category. The sources come first, which puts Batch at
    // index 2.
    ASSERT_EQ(appsNode->childCount(), 3);
    EXPECT_EQ(appsNode->child(2)->text(0).toStdString(), "Batch");
    EXPECT_EQ(MInpSrcForms::KeyOf(appsNode->child(0)).substr(0, 1), "I");
    EXPECT_EQ(appsNode->child(0)->foreground(0).color(), QColor(Qt::blue));
    EXPECT_TRUE(Find<QPushButton>(w, "btnRenameCategory")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(w, "btnRemoveInpSrc")->isEnabled());
    tree->expandAll();
    test::SaveScreenshot({w}, "FInpSrcCatMaint");

    tree->setCurrentItem(appsNode->child(0));
    EXPECT_FALSE(Find<QPushButton>(w, "btnRenameCategory")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>(w, "btnRemoveInpSrc")->isEnabled());
    // Rename and Remove on the root do nothing.
    tree->setCurrentItem(Root());
    Click("btnRenameCategory");
    // Setting the text makes the tree report a changed item, just as a finished label edit does.
    // On the root this must neither raise a message nor reach the table.
    Root()->setText(0, "Renamed root");
    Click("btnRemoveCategory");
    EXPECT_TRUE(host.msgBox->shown.empty());
    EXPECT_EQ(Categories().size(), 2u);
    EXPECT_FALSE(Root()->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(appsNode->child(0)->flags() & Qt::ItemIsEditable);
}

TEST_P(CategoryWindow, AddsRenamesAndRemovesCategories) {
    tree->setCurrentItem(Root());
    script.AnswerInputBox("New top");
    Click("btnAddCategory");
    // The new category is the third one and lies directly under the root, hence id 3 and parent 0
    // in its key.
    ASSERT_NE(Node("C000003P000000"), nullptr);
    EXPECT_EQ(tree->currentItem(), Root());

    // The pop-up menu of a category acts on the selected node too.
    tree->setCurrentItem(Node("C000001P000000"));
    // Apps already holds Batch, and the name differs from it in case alone, so it counts as a
    // duplicate.
    script.AnswerInputBox("batch");
    Find<QAction>(w, "mnuCatOpsAdd")->trigger();
    EXPECT_EQ(LastPrompt(), "Unable to add category: Category name already exists.");

    // Rename through the label; a blank label writes nothing.
    QTreeWidgetItem* batchNode = Node("C000002P000001");
    tree->setCurrentItem(batchNode);
    Click("btnRenameCategory");
    // The text is set from code in place of typing. The window takes the change as the end of the
    // edit and writes the name.
    batchNode->setText(0, "Nightly");
    Click("btnRenameCategory");
    // A label of blanks is refused without touching the row, and the window puts the stored name
    // back on the node.
    batchNode->setText(0, "   ");
    EXPECT_EQ(batchNode->text(0).toStdString(), "Nightly");
    EXPECT_TRUE(Has(Categories(), "2|Nightly|1|"));

    tree->setCurrentItem(Node("C000001P000000"));
    // The question comes before the check for sub-categories, so a Yes is needed even though the
    // removal is then refused.
    host.msgBox->Answer(host::vbYes);
    Click("btnRemoveCategory");
    EXPECT_EQ(LastPrompt(),
              "Unable to remove category: Category contains sub-categories which must be removed "
              "first");
    tree->setCurrentItem(Node("C000002P000001"));
    host.msgBox->Answer(host::vbYes);
    Click("btnRemoveCategory");
    // The question is still the last prompt, which shows that a successful removal raises no
    // further message.
    EXPECT_EQ(host.msgBox->shown[host.msgBox->shown.size() - 1].prompt,
              "Okay to remove category 'Nightly'?");
    EXPECT_EQ(Node("C000002P000001"), nullptr);
    // Three categories existed after New top was added; removing Nightly leaves Apps and New top.
    EXPECT_EQ(Categories().size(), 2u);
}

TEST_P(CategoryWindow, AddsAnInputSourceThroughThePickerAndRemovesOne) {
    tree->setCurrentItem(Node("C000002P000001"));
    // The picker offers the one registered source, and the handler presses OK without choosing a
    // row, so that row must already be selected when the picker opens.
    script.When("FSelectInpSrc", [](QWidget& picker) {
        ASSERT_EQ(Find<CKeyedList>(&picker, "lvwInputSources")->Count(), 1);
        Find<QPushButton>(&picker, "btnOK")->click();
    });
    Click("btnAddInpSrc");
    // The source was registered as r-1, but its id is filed in capitals, under category 2 with the
    // machine name TESTBOX.
    EXPECT_TRUE(Has(Members(), "2|R-1|Registered here|TESTBOX|"))
        << testing::PrintToString(Members());
    EXPECT_EQ(tree->currentItem(), Node("C000002P000001"));
    ASSERT_EQ(tree->currentItem()->childCount(), 1);

    QTreeWidgetItem* first = Node("C000001P000000")->child(0);
    tree->setCurrentItem(first);
    host.msgBox->Answer(host::vbYes);
    Click("btnRemoveInpSrc");
    EXPECT_EQ(host.msgBox->shown.back().prompt,
              "Okay to remove input source 'First source' from catgegory 'Apps'?");
    // Two filed sources plus the one just added make three, so removing one leaves two. Apps keeps
    // Second source and Batch as its children.
    EXPECT_EQ(Members().size(), 2u);
    EXPECT_EQ(Node("C000001P000000")->childCount(), 2);
    // With a category selected, Remove input source does nothing.
    tree->setCurrentItem(Node("C000001P000000"));
    host.msgBox->shown.clear();
    Click("btnRemoveInpSrc");
    EXPECT_TRUE(host.msgBox->shown.empty());
}

TEST_P(CategoryWindow, ACategoryLoadCancelledAtTheFileDialogKeepsEverything) {
    // The warning is asked before the file dialog opens. Even after a Yes, nothing may be deleted
    // until a file has been chosen, so cancelling there keeps both tables as they were.
    host.msgBox->Answer(host::vbYes);
    dialogs.dialogs->CancelFile();
    Click("btnLoadCatDefFile");
    EXPECT_EQ(host.msgBox->shown[0].style,
              host::vbYesNo | host::vbExclamation | host::vbDefaultButton2);
    EXPECT_EQ(Categories().size(), 2u);
    EXPECT_EQ(Members().size(), 2u);
    EXPECT_EQ(dialogs.dialogs->fileRequests.at(0).title,
              "Select input source category file to load:");

    // One path line creates every level on it, and the # line creates nothing. Loading replaces
    // the old tree: ids start again at 1, giving Finance 1 and Servers 2 with parent 1, and the
    // filed sources go with the old categories.
    const auto file = files.Write("cats.txt", "# header\r\n\\Finance\\Servers\r\n");
    host.msgBox->Answer(host::vbYes);
    dialogs.dialogs->ChooseFile(file.string());
    Click("btnLoadCatDefFile");
    EXPECT_EQ(LastPrompt(), "Category loading complete.");
    EXPECT_EQ(Categories(), (Names{"1|Finance|0|", "2|Servers|1|"}));
    EXPECT_TRUE(Members().empty());
    EXPECT_NE(Node("C000002P000001"), nullptr);

    // A file that cannot be read loses nothing either.
    host.msgBox->Answer(host::vbYes);
    // The file is found missing before the old tree is dropped, so Finance and Servers are still
    // there.
    dialogs.dialogs->ChooseFile((files / "missing.txt").string());
    Click("btnLoadCatDefFile");
    EXPECT_EQ(LastPrompt(), "Unable to load category file '" + (files / "missing.txt").string() +
                                "': File '" + (files / "missing.txt").string() +
                                "' was not found.");
    EXPECT_EQ(Categories().size(), 2u);
}

TEST_P(CategoryWindow, SavesBothFilesAndLoadsTheInputSourceFile) {
    const auto catFile = files / "cats.txt";
    dialogs.dialogs->ChooseFile(catFile.string());
    Click("btnSaveCatDefFile");
    EXPECT_EQ(LastPrompt(), "Category unloading complete.");
    EXPECT_EQ(dialogs.dialogs->fileRequests.back().mode, FileDialogRequest::Mode::Save);
    EXPECT_EQ(dialogs.dialogs->fileRequests.back().title,
              "Enter name of text file to unload category tree to:");
    EXPECT_NE(test::ReadFile(catFile).find("\\Apps\\Batch\r\n"), std::string::npos);

    const auto srcFile = files / "sources.txt";
    dialogs.dialogs->ChooseFile(srcFile.string());
    Click("btnSaveInpSrcDefFile");
    EXPECT_EQ(LastPrompt(), "Input source unloading complete.");
    // Each source is written as four lines: the category path, the id in braces and capitals, the
    // description and the machine.
    EXPECT_NE(test::ReadFile(srcFile).find("\\Apps\r\n{S-1}\r\nFirst source\r\nM1\r\n"),
              std::string::npos);

    // Emptying the table first makes sure that the two rows counted below come from the file and
    // not from the setup.
    ASSERT_TRUE(members.RemoveAllSources());
    dialogs.dialogs->ChooseFile(srcFile.string());
    Click("btnLoadInpSrcDefFile");
    EXPECT_EQ(LastPrompt(), "Input Source loading complete.");
    EXPECT_EQ(Members().size(), 2u);
    EXPECT_EQ(Node("C000001P000000")->childCount(), 3);

    // The parent folder does not exist, so the file cannot be created and the save has to report
    // it.
    dialogs.dialogs->ChooseFile((files / "no-folder" / "x.txt").string());
    Click("btnSaveCatDefFile");
    EXPECT_TRUE(LastPrompt().starts_with("Unable to unload to category file '")) << LastPrompt();
}

INSTANTIATE_TEST_SUITE_P(Db, CategoryWindow, testing::Values(test::DbKind::SQLite),
                         test::DbKindParamName());

/// The category window while another administrator, on a connection of his
/// own, removes the category it shows selected.
class CategoryRemovedUnderTheWindow : public CategoryWindow {
  protected:
    // The order matters: Batch is selected while it still exists, and is then deleted over the
    // second connection, so the window keeps a node whose row is gone. Clearing the messages lets
    // the test compare the complete list of prompts.
    void SetUp() override {
        CategoryWindow::SetUp();
        if (IsSkipped()) return;
        otherConn = db->Open();
        tree->setCurrentItem(Node("C000002P000001"));
        otherConn->Execute("DELETE FROM TAVOInpSrcCategory WHERE CategoryUID = 2");
        host.msgBox->shown.clear();
    }
    std::shared_ptr<ado::Connection> otherConn;
};

// Nothing is filed under Batch once it is gone: no category, no input source;
// a rename of it says so and shows the old name again.
TEST_P(CategoryRemovedUnderTheWindow, NothingIsAddedToItAndItsRenameSaysSo) {
    // Taken after the deletion, so it is the state that the three refused actions must leave
    // unchanged.
    const Names before = Categories();
    script.AnswerInputBox("Sub");
    Click("btnAddCategory");
    script.When("FSelectInpSrc",
                [](QWidget& picker) { Find<QPushButton>(&picker, "btnOK")->click(); });
    tree->setCurrentItem(Node("C000002P000001"));
    Click("btnAddInpSrc");
    QTreeWidgetItem* batchNode = Node("C000002P000001");
    ASSERT_NE(batchNode, nullptr) << "the window still shows it";
    tree->setCurrentItem(batchNode);
    Click("btnRenameCategory");
    batchNode->setText(0, "Nightly");
    test::SaveScreenshot({w}, "FInpSrcCatMaint-category-removed-by-another");
    // One message for each action, in the order they were tried: add a category, add a source,
    // rename. A second message from any of them would break the comparison.
    EXPECT_EQ(Prompts(),
              (Names{"Unable to add category: Category 2 no longer exists.",
                     "Unable to add the input source to the category 'Batch': Category 2 no "
                     "longer exists.",
                     "Unable to rename category: Category 2 no longer exists."}));
    EXPECT_EQ(batchNode->text(0).toStdString(), "Batch");
    EXPECT_EQ(Categories(), before);
    // Without the check for the category, this row would be filed under an id that no longer has a
    // category.
    EXPECT_FALSE(Has(Members(), "2|R-1|Registered here|TESTBOX|"));
    EXPECT_EQ(Members().size(), 2u);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(CategoryRemovedUnderTheWindow);

}  // namespace
}  // namespace tavo

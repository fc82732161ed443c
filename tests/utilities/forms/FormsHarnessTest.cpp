/*
 * Runs the list window against scripted answers, with no user present. Answers to windows go into
 * a WindowScript and answers to message boxes into the scripted host, both before the click or
 * ShowForm call that needs them, because those calls block until the window is answered.
 * Afterwards the tests compare the recorded windows and prompts with the rows left in the list.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTreeWidget>

#include "CFTestList.h"
#include "host/Scripted.h"
#include "testsupport/FormsHarness.h"
#include "testsupport/TempDir.h"
#include "utilities/forms/CFInputBox.h"

namespace tavo::test {
namespace {

class HarnessTest : public ::testing::Test {
  protected:
    // Runs before the members are destroyed, so the list and the scripted host still exist here.
    // The widget is null once the form was unloaded.
    ~HarnessTest() override {
        if (list.Widget() != nullptr) list.Widget()->hide();
    }
    host::ScopedScriptedHost host;
    CFTestList list;
};

TEST_F(HarnessTest, NestedModalWindowsAreAnsweredInOrder) {
    list.RefreshList({{"alpha", "1", ""}});
    WindowScript script;
    script.When("FTestList", [](QWidget& w) {
        // A click returns after its input box has closed, so the three clicks use the three queued
        // answers in order: "beta" is added, "ALPHA" is refused as a duplicate of "alpha", and the
        // last box is cancelled.
        Find<QPushButton>(&w, "cmdAdd")->click();  // opens the input box inside this modal loop
        Find<QPushButton>(&w, "cmdAdd")->click();
        Find<QPushButton>(&w, "cmdAdd")->click();
        Find<QPushButton>(&w, "cmdClose")->click();
    });
    script.AnswerInputBox("beta").AnswerInputBox("ALPHA").CancelInputBox();
    list.ShowForm(1);
    EXPECT_EQ(script.Shown(),
              (std::vector<std::string>{"FTestList", "FInputBox", "FInputBox", "FInputBox"}));
    EXPECT_EQ(list.Names(), (std::vector<std::string>{"alpha", "beta"}));
    ASSERT_EQ(host.msgBox->shown.size(), 1u);
    EXPECT_EQ(host.msgBox->shown[0].prompt, "Item 'ALPHA' already exists.");
}

TEST_F(HarnessTest, MessageBoxAnswersDecideTheRemoval) {
    list.RefreshList({{"a", "1", ""}, {"b", "2", ""}});
    auto* lvw = Find<QTreeWidget>(list.Widget(), "lvwMain");
    // The first click gets No and the second Yes. A refusal leaves the selection alone, so row "a"
    // need not be selected again.
    host.msgBox->Answer(host::vbNo);
    host.msgBox->Answer(host::vbYes);
    lvw->topLevelItem(0)->setSelected(true);
    Find<QPushButton>(list.Widget(), "cmdRemove")->click();
    EXPECT_EQ(list.Names().size(), 2u);
    Find<QPushButton>(list.Widget(), "cmdRemove")->click();
    EXPECT_EQ(list.Names(), std::vector<std::string>{"b"});
    EXPECT_FALSE(list.UserCancel());
    ASSERT_EQ(host.msgBox->shown.size(), 2u);
    EXPECT_EQ(host.msgBox->shown[0].style, host::vbYesNo | host::vbQuestion);
}

TEST_F(HarnessTest, ScreenshotOfTheInputBoxOverTheListWindow) {
    list.RefreshList({{"Compute", "1200", "1/2/2024"},
                      {"Storage", "35", "12/10/2023"},
                      {"Network", "9", "3/15/2024"}});
    WindowScript script;
    // The empty handler expects the window and leaves it open.
    script.When("FTestList", [](QWidget&) {});  // shown modeless
    std::filesystem::path shot;
    script.When("FInputBox", [&](QWidget& box) {
        QTest::keyClicks(Find<QLineEdit>(&box, "txtValue"), "Backup");
        // Taken inside the handler, while both windows are still open; OK closes the box right
        // after.
        shot = SaveScreenshot({list.Widget(), &box}, "input-box-over-list");
        Find<QPushButton>(&box, "btnOk")->click();
    });
    ASSERT_EQ(list.ShowForm(0), 0);
    Find<QPushButton>(list.Widget(), "cmdAdd")->click();

    ASSERT_FALSE(shot.empty());
    const QImage image(QString::fromStdString(shot.string()));
    ASSERT_FALSE(image.isNull());
    EXPECT_GE(image.width(), list.Widget()->width());
    EXPECT_EQ(list.Names().back(), "Backup");
}

// Qt's runtime folder lies in the test's own folder, which the test removes
// at its end, so a run leaves no "runtime-<user>" folder behind.
TEST(TestEnvironment, QtsRuntimeFolderLiesInTheTestsOwnFolder) {
    const std::string runtime =
        QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation).toStdString();
    const std::string root = TestRoot().string();
    // Searching from position 0 matches at the start alone. The added slash keeps a sibling such
    // as "/tmp/ab" from passing as part of "/tmp/a".
    EXPECT_EQ(runtime.rfind(root + "/", 0), 0u) << runtime << " is outside " << root;
}

}  // namespace
}  // namespace tavo::test

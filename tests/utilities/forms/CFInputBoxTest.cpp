/*
 * Checks CFInputBox both unshown, by typing straight into its widgets, and shown, by a script that
 * acts on the window while ShowForm runs. Scripts are registered before ShowForm, and Value and
 * UserCancel are read after it returns. The scripted host records message boxes and help calls,
 * which the tests then read back.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "host/Scripted.h"
#include "testsupport/FormsHarness.h"
#include "utilities/forms/CFInputBox.h"

namespace tavo::test {
namespace {

class InputBoxTest : public ::testing::Test {
  protected:
    // Controls are found by object name at each call, so the tests depend on txtValue, btnOk,
    // btnCancel and lblPrompt keeping their names.
    QLineEdit* Text() { return Find<QLineEdit>(box.Widget(), "txtValue"); }
    QPushButton* Button(const char* name) { return Find<QPushButton>(box.Widget(), name); }

    // Declared first, so the scripted host is in place before the box is built and outlives it.
    host::ScopedScriptedHost host;
    CFInputBox box;
    WindowScript script;
};

TEST_F(InputBoxTest, ShowsCaptionPromptAndTheDesignedControls) {
    box.Title("New Client");
    box.Prompt("Account code:");
    EXPECT_EQ(box.Widget()->windowTitle(), "New Client");
    EXPECT_EQ(Find<QLabel>(box.Widget(), "lblPrompt")->text(), "Account code:");
    EXPECT_EQ(Button("btnOk")->text(), "OK");
    EXPECT_TRUE(Button("btnOk")->isDefault());
    EXPECT_EQ(Button("btnCancel")->text(), "Cancel");
    EXPECT_EQ(Text()->maxLength(), 255);
}

TEST_F(InputBoxTest, PresetValueIsSelectedSoTypingReplacesIt) {
    box.Value("2025");
    script.When("FInputBox", [](QWidget& w) {
        auto* text = Find<QLineEdit>(&w, "txtValue");
        EXPECT_TRUE(text->hasFocus());
        EXPECT_EQ(text->selectedText(), "2025");
        QTest::keyClicks(text, "2026");
        QTest::keyClick(text, Qt::Key_Return);  // Enter acts as OK
    });
    box.ShowForm(1);
    EXPECT_FALSE(box.UserCancel());
    EXPECT_EQ(box.Value(), "2026");
}

TEST_F(InputBoxTest, EscapeCancelsAndKeepsTheTypedText) {
    script.When("FInputBox", [](QWidget& w) {
        auto* text = Find<QLineEdit>(&w, "txtValue");
        QTest::keyClicks(text, "typed");
        QTest::keyClick(text, Qt::Key_Escape);
        EXPECT_FALSE(w.isVisible()) << "Escape presses Cancel";
    });
    box.ShowForm(1);
    EXPECT_TRUE(box.UserCancel());
    // Value still gives the typed text after a cancel, so a caller has to ask UserCancel rather
    // than look for an empty value.
    EXPECT_EQ(box.Value(), "typed");
}

TEST_F(InputBoxTest, CloseBoxCountsAsCancel) {
    script.When("FInputBox", [](QWidget& w) {
        QTest::keyClicks(Find<QLineEdit>(&w, "txtValue"), "abc");
        w.close();
    });
    box.ShowForm(1);
    EXPECT_TRUE(box.UserCancel());
}

struct MaxLengthCase {
    const char* name;
    long maxLength;
    int expected;
};

class InputBoxMaxLength : public InputBoxTest,
                          public ::testing::WithParamInterface<MaxLengthCase> {};

TEST_P(InputBoxMaxLength, OnlyPositiveLimitsAreTaken) {
    box.MaxValueLength(GetParam().maxLength);
    EXPECT_EQ(Text()->maxLength(), GetParam().expected);
    // 300 keys exceed the largest limit among the cases, 280, so each run really reaches its
    // limit.
    QTest::keyClicks(Text(), QString(300, 'x'));
    EXPECT_EQ(Text()->text().size(), GetParam().expected);
}

// Zero and negative limits leave the 255 the box starts with; 280 shows that 255 is a default and
// not a ceiling.
INSTANTIATE_TEST_SUITE_P(Limits, InputBoxMaxLength,
                         ::testing::Values(MaxLengthCase{"Zero", 0, 255},
                                           MaxLengthCase{"Negative", -1, 255},
                                           MaxLengthCase{"Four", 4, 4},
                                           MaxLengthCase{"Above255", 280, 280}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputBoxTest, QuotesAreRefusedOnlyWhenTypedUnderGroupsAdd) {
    box.HelpTopic("groups_add");
    // Five keys, two of them quotes: each quote is dropped with a message of its own, leaving abc
    // and two recorded messages.
    QTest::keyClicks(Text(), "a'b\"c");
    EXPECT_EQ(Text()->text(), "abc");
    ASSERT_EQ(host.msgBox->shown.size(), 2u);
    EXPECT_EQ(host.msgBox->shown[0].prompt,
              "Sorry, Single quotes and Double quotes are not allowed");
    EXPECT_EQ(host.msgBox->shown[0].title, "Invalid Character");
    EXPECT_EQ(host.msgBox->shown[0].style, host::vbInformation);

    box.Value("it's");  // a preset value is not checked
    EXPECT_EQ(box.Value(), "it's");
    Text()->clear();
    Text()->insert("pa\"sted");  // neither is pasted text
    EXPECT_EQ(Text()->text(), "pa\"sted");
}

// After the message about a quote the focus comes back to the box: what was
// typed stays, and the next key goes after it.
TEST_F(InputBoxTest, FocusComingBackKeepsTheTypedText) {
    box.HelpTopic("groups_add");
    box.Value("G");
    std::string afterMessage;
    script.When("FInputBox", [&](QWidget& w) {
        auto* text = Find<QLineEdit>(&w, "txtValue");
        EXPECT_EQ(text->selectedText(), "G");
        QTest::keyClicks(text, "GR");
        text->insert(QStringLiteral("\u00fc"));
        QTest::keyClicks(text, "'");
        ASSERT_EQ(host.msgBox->shown.size(), 1u);
        Find<QPushButton>(&w, "btnCancel")->setFocus(Qt::OtherFocusReason);
        // Cancel took the focus first, so this is a real focus change. If coming back selected the
        // text again, x would replace all of it and afterMessage would be x alone.
        text->setFocus(Qt::ActiveWindowFocusReason);
        QTest::keyClicks(text, "x");
        afterMessage = text->text().toStdString();
        QTest::keyClick(text, Qt::Key_Return);
    });
    box.ShowForm(1);
    EXPECT_EQ(afterMessage, "GR\u00fcx");
}

TEST_F(InputBoxTest, QuotesAreAcceptedUnderAnyOtherTopic) {
    // Topics are compared with regard to case: this one differs from groups_add only in its
    // capitals.
    box.HelpTopic("Groups_Add");
    QTest::keyClicks(Text(), "a'b");
    EXPECT_EQ(Text()->text(), "a'b");
    EXPECT_TRUE(host.msgBox->shown.empty());
}

TEST_F(InputBoxTest, F1WithoutTopicPassesAnEmptyTopic) {
    // Only the release of the key is sent, and that is enough to ask for help.
    QTest::keyRelease(Text(), Qt::Key_F1);
    ASSERT_EQ(host.help->calls.size(), 1u);
    EXPECT_EQ(host.help->calls[0].topic, "");
}

TEST_F(InputBoxTest, ValuesAreGoneAfterUnload) {
    box.Value("x");
    // Unloading drops the value and counts as a cancel, so both answers have to be read before it.
    box.UnloadForm();
    EXPECT_EQ(box.Value(), "");
    EXPECT_TRUE(box.UserCancel());
}

}  // namespace
}  // namespace tavo::test

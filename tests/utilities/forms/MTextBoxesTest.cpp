#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFocusEvent>
#include <QLineEdit>

#include "utilities/forms/MTextBoxes.h"

namespace tavo::test {
namespace {

using MTextBoxes::SelectWhen;

/// Gives the box a focus-in event as a click would, then places the cursor
/// where the click landed, as the mouse press that follows it does.
void ClickInto(QLineEdit& box) {
    QFocusEvent focusIn(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(&box, &focusIn);
    box.setCursorPosition(2);
}

TEST(MTextBoxes, AfterFocusChangeSelectsTheWholeTextOnceTheClickHasPlacedTheCursor) {
    QLineEdit box("2026-01-31");
    MTextBoxes::SelectAllOnFocus(box);
    ClickInto(box);
    EXPECT_FALSE(box.hasSelectedText());  // nothing yet while the focus change runs
    QCoreApplication::processEvents();
    EXPECT_EQ(box.selectedText(), "2026-01-31");
}

TEST(MTextBoxes, AtFocusInSelectsAtOnceSoTheClickThenPlacesTheCursor) {
    QLineEdit box("2026-01-31");
    MTextBoxes::SelectAllOnFocus(box, SelectWhen::AtFocusIn);
    QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&box, &focusIn);
    EXPECT_EQ(box.selectedText(), "2026-01-31");

    ClickInto(box);
    QCoreApplication::processEvents();
    EXPECT_FALSE(box.hasSelectedText());
    EXPECT_EQ(box.cursorPosition(), 2);
}

TEST(MTextBoxes, OtherEventsAndBoxesWithoutTheFilterKeepTheirCursor) {
    QLineEdit box("value");
    QLineEdit plain("value");
    MTextBoxes::SelectAllOnFocus(box);
    box.setCursorPosition(1);
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&box, &focusOut);
    ClickInto(plain);
    QCoreApplication::processEvents();
    EXPECT_FALSE(box.hasSelectedText());
    EXPECT_FALSE(plain.hasSelectedText());
}

}  // namespace
}  // namespace tavo::test

/*
 * Drives the scheduled-task editor through its own widgets. A handler registered with the window
 * script for "FScheduledTaskEdit" checks the window, changes its fields and ends it with OK or
 * Cancel, so it has to be registered before EditScheduledTask is called. After the call the tests
 * compare the caller's task with what was entered: OK writes the edits back into it, Cancel leaves
 * its schedule alone. The scripted host collects the message boxes, which lets a handler read a
 * refusal while the window is still open.
 */
#include "inputsources/forms/CFScheduledTaskEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include "host/Scripted.h"
#include "testsupport/FormsHarness.h"

namespace tavo {
namespace {

using test::Find;

class ScheduledTaskEditTest : public testing::Test {
  protected:
    win::ScheduledTask Task() {
        win::ScheduledTask t;
        t.name = "Nightly Pull";
        t.taskId = "0123456789abcdef0123456789abcdef";
        t.application = "/opt/collect/pull";
        t.parameters = "--all";
        t.comment = "Pulls the day's records";
        // Cron order is minute, hour, day of month, month, weekday: minute 30, hour 1, weekdays 1
        // and 4, which the window shows as Weekly at 01:30 on Monday and Thursday.
        t.schedule = "30 1 * * 1,4";
        return t;
    }
    // Declared first, so it is in place before the editor is built and outlives it.
    host::ScopedScriptedHost host;
    test::WindowScript script;
    CFScheduledTaskEdit editor;
};

TEST_F(ScheduledTaskEditTest, ShowsTheTaskAndReturnsTheChangedSchedule) {
    win::ScheduledTask task = Task();
    script.When("FScheduledTaskEdit", [&](QWidget& w) {
        EXPECT_EQ(w.windowTitle().toStdString(), "Scheduled Task - Nightly Pull");
        EXPECT_EQ(Find<QLineEdit>(&w, "txtApplication")->text(), "/opt/collect/pull");
        auto* type = Find<QComboBox>(&w, "cmbScheduleType");
        EXPECT_EQ(type->currentText(), "Weekly");
        EXPECT_TRUE(Find<QCheckBox>(&w, "chkDay1")->isChecked());
        EXPECT_TRUE(Find<QCheckBox>(&w, "chkDay4")->isChecked());
        EXPECT_FALSE(Find<QCheckBox>(&w, "chkDay0")->isChecked());
        // Unchecked is not disabled: under Weekly an unused day can still be picked, while the day
        // of the month cannot.
        EXPECT_TRUE(Find<QCheckBox>(&w, "chkDay0")->isEnabled());
        EXPECT_FALSE(Find<QSpinBox>(&w, "spnDayOfMonth")->isEnabled());
        auto* text = Find<QLabel>(&w, "lblScheduleText");
        EXPECT_EQ(text->text(), "At 01:30 every Monday and Thursday");
        test::SaveScreenshot({&w}, "FScheduledTaskEdit");
        // Monthly on the 15th at 04:45.
        type->setCurrentIndex(2);
        EXPECT_FALSE(Find<QCheckBox>(&w, "chkDay1")->isEnabled());
        Find<QSpinBox>(&w, "spnDayOfMonth")->setValue(15);
        Find<QTimeEdit>(&w, "tmeScheduleTime")->setTime(QTime(4, 45));
        // The text and the expression follow the fields at once, before OK is clicked.
        EXPECT_EQ(text->text(), "At 04:45 on day 15 of every month");
        EXPECT_EQ(Find<QLineEdit>(&w, "txtCronExpression")->text(), "45 4 15 * *");
        Find<QLineEdit>(&w, "txtComment")->setText("Mid-month pull");
        Find<QCheckBox>(&w, "chkEnabled")->setChecked(false);
        Find<QPushButton>(&w, "btnOK")->click();
    });
    ASSERT_TRUE(editor.EditScheduledTask(task));
    EXPECT_EQ(task.schedule, "45 4 15 * *");
    EXPECT_EQ(task.comment, "Mid-month pull");
    EXPECT_FALSE(task.enabled);
    // Fields the handler did not touch have to survive the round trip.
    EXPECT_EQ(task.taskId, "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(task.parameters, "--all");
}

TEST_F(ScheduledTaskEditTest, CustomExpressionsAndRefusedRecords) {
    win::ScheduledTask task = Task();
    // The month field is 6 instead of *, and the window shows this schedule as Custom, with an
    // expression that can be typed over.
    task.schedule = "0 2 * 6 *";
    script.When("FScheduledTaskEdit", [&](QWidget& w) {
        EXPECT_EQ(Find<QComboBox>(&w, "cmbScheduleType")->currentText(), "Custom");
        auto* expression = Find<QLineEdit>(&w, "txtCronExpression");
        EXPECT_EQ(expression->text(), "0 2 * 6 *");
        EXPECT_FALSE(expression->isReadOnly());
        // Hours end at 23, so 99 makes the label name the faulty field; left(14) cuts the text to
        // the length of "The hour field".
        expression->setText("0 99 * * *");
        EXPECT_EQ(Find<QLabel>(&w, "lblScheduleText")->text().left(14), "The hour field");
        Find<QPushButton>(&w, "btnOK")->click();  // refused: the window stays
        ASSERT_EQ(host.msgBox->shown.size(), 1u);
        EXPECT_EQ(host.msgBox->shown[0].prompt.rfind("Cron expression: ", 0), 0u);
        // The preset takes over the expression.
        Find<QComboBox>(&w, "cmbScheduleType")->setCurrentIndex(3);
        Find<QSpinBox>(&w, "spnMinutes")->setValue(10);
        EXPECT_TRUE(expression->isReadOnly());
        EXPECT_EQ(expression->text(), "*/10 * * * *");
        // The expression is valid again by now, so this OK gets as far as the check of the empty
        // application.
        Find<QLineEdit>(&w, "txtApplication")->clear();
        Find<QPushButton>(&w, "btnOK")->click();
        ASSERT_EQ(host.msgBox->shown.size(), 2u);
        EXPECT_EQ(host.msgBox->shown[1].prompt, "Application: enter the program the task runs.");
        Find<QPushButton>(&w, "btnCancel")->click();
    });
    EXPECT_FALSE(editor.EditScheduledTask(task));
    EXPECT_EQ(task.schedule, "0 2 * 6 *");
    EXPECT_TRUE(editor.UserCancel());
}

}  // namespace
}  // namespace tavo

/*
 * Checks two report period windows whose data calls only show a message. Each test creates a
 * scripted host, then a window, calls its refresh method and compares the recorded prompts and the
 * state of the controls. The list reports success and stays empty; the editor reports failure and
 * stays disabled, but both can still be closed.
 */
#include "reports/forms/CFReportPeriodLstMaint.h"
#include "reports/forms/CFReportPeriodMaint.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "host/Scripted.h"
#include "testsupport/FormsHarness.h"
#include "utilities/forms/CKeyedList.h"

namespace tavo {
namespace {

using test::Find;

// Nothing is cleared here, so each call returns the prompts since the host was created.
std::vector<std::string> Prompts(const host::ScopedScriptedHost& host) {
    return host.msgBox->Prompts();
}

TEST(ReportPeriodWindows, TheListSaysItsCallIsCommentedOutAndStaysEmpty) {
    host::ScopedScriptedHost host;
    CFReportPeriodLstMaint list;
    ASSERT_TRUE(list.RefreshList());
    QWidget* window = list.Widget();
    EXPECT_EQ(window->windowTitle().toStdString(), "Report Period List Maintenance");
    CKeyedList* lvw = Find<CKeyedList>(window, "lvwReportPeriods");
    EXPECT_EQ(lvw->ColumnCount(), 4);
    EXPECT_EQ(lvw->Count(), 0);
    EXPECT_FALSE(Find<QPushButton>(window, "btnRemove")->isEnabled());
    EXPECT_EQ(Prompts(host), std::vector<std::string>{"Call commented out."});

    window->show();
    test::SaveScreenshot({window}, "FReportPeriodLstMaint");
    Find<QAction>(window, "mnuViewRefresh")->trigger();
    Find<QPushButton>(window, "btnEdit")->click();
    Find<QPushButton>(window, "btnAdd")->click();
    // RefreshList, Refresh, Edit and Add together give three prompts, so one of them is silent.
    // The last text has no full stop, and the comparison is exact.
    EXPECT_EQ(Prompts(host), (std::vector<std::string>{"Call commented out.", "Call commented out.",
                                                       "Call commented out"}));
    EXPECT_EQ(Find<QAction>(window, "mnuViewRefresh")->shortcut(), QKeySequence(Qt::Key_F5));
    Find<QPushButton>(window, "btnOK")->click();
    EXPECT_FALSE(window->isVisible());
}

TEST(ReportPeriodWindows, TheEditorNeverRefreshesAndClosesWithEscape) {
    host::ScopedScriptedHost host;
    CFReportPeriodMaint editor;
    EXPECT_FALSE(editor.RefreshPeriod(1));
    // A failed refresh does not count as a cancel by the user.
    EXPECT_FALSE(editor.UserCancel());
    EXPECT_EQ(Prompts(host), std::vector<std::string>{"Call commented out"});
    QWidget* window = editor.Widget();
    EXPECT_EQ(window->windowTitle().toStdString(), "Report Period Maintenance");
    EXPECT_EQ(Find<QLabel>(window, "lblReportPeriodName")->text().toStdString(), "Current");
    EXPECT_FALSE(Find<QGroupBox>(window, "fraPeriod")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(window, "btnOk")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>(window, "btnCancel")->isEnabled());
    window->show();
    test::SaveScreenshot({window}, "FReportPeriodMaint");
    // With both buttons disabled, the keyboard is the way out tested here. The window is shown
    // first, so that its disappearance proves something.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace tavo

/*
 * Tests the object that carries a window's state through a processing run: the button's caption
 * and width, the cancel request kept in its tag, the status texts and the questions put to the
 * user. The fixture gives a test a scripted host, a view that records what it is told and a fresh
 * state object wired to that view. A test begins a run, requests a cancel or raises status texts,
 * ends the run, and then compares the recorded texts and message boxes. Answers for message boxes
 * have to be queued before the call that asks.
 */
#include "processing/CProcessRunState.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/Host.h"
#include "host/Scripted.h"
#include "vb/OleDate.h"
#include "vb/Regional.h"

namespace tavo {
namespace {

struct View : IProcessRunView {
    std::vector<std::string> texts;
    int repaints = 0;
    void StatusText(const std::string& text) override { texts.push_back(text); }
    void Repaint() override { ++repaints; }
};

// Member order matters: the scripted host stands before the view and the state are built, and the
// view exists before the state takes it. Destruction runs the other way round.
struct RunState : testing::Test {
    host::ScopedScriptedHost host;
    View view;
    CProcessRunState state{view};
    const std::vector<host::ScriptedMessageBox::Shown>& Shown() { return host.msgBox->shown; }
};

TEST_F(RunState, TheButtonShowsTheRunAndItsCancelRequestUntilTheRunEnds) {
    EXPECT_STREQ(state.Caption(), "Process");
    state.RequestCancel();
    EXPECT_EQ(state.Tag(), "") << "no run: nothing to cancel";
    // The list's button reaches to the Close button's right edge.
    EXPECT_EQ(state.BeginList(75, 300, 400, 90), 190);
    EXPECT_STREQ(state.Caption(), "Cancel Processing");
    EXPECT_EQ(state.Tag(), "");
    bool cancel = false;
    state.StatusMessage("Running TAVO Account...", cancel);
    EXPECT_FALSE(cancel);
    // A check without an earlier request leaves the flag alone, so the request made next is what
    // turns the following check to true.
    state.CancelCheck(cancel);
    EXPECT_FALSE(cancel);
    state.RequestCancel();
    EXPECT_EQ(state.Tag(), "CANCEL");
    // While an engine works the run asks for the request instead.
    bool asked = false;
    state.CancelCheck(asked);
    EXPECT_TRUE(asked);
    // A second request in the same run adds no text: the expected list below holds "Cancelling
    // processing..." once although two requests were made.
    state.RequestCancel();
    state.StatusMessage("Running TAVO Sort...", cancel);
    EXPECT_TRUE(cancel);
    bool again = false;
    state.StatusMessage("User cancelled processing.", again);
    EXPECT_TRUE(again) << "the request is repeated with every status message";
    // End gives back the width passed to BeginList, 75, and not the widened value BeginList
    // returned, which was 400 + 90 - 300 = 190.
    EXPECT_EQ(state.End(), 75);
    EXPECT_STREQ(state.Caption(), "Process");
    EXPECT_EQ(state.Tag(), "");
    // The status line says the cancel is under way (once) until the run's
    // next status.
    EXPECT_EQ(view.texts,
              (std::vector<std::string>{"Running TAVO Account...", "Cancelling processing...",
                                        "Running TAVO Sort...", "User cancelled processing."}));
    EXPECT_EQ(view.repaints, 4);
    EXPECT_TRUE(Shown().empty());
}

TEST_F(RunState, TheEditorsButtonDoublesAndIsBackToItsWidthAfterAnyNumberOfRuns) {
    int width = 81;
    // The width End returns is fed into the next run, so an error in restoring it would add up: 81
    // becomes 162 and must be 81 again, otherwise the second round would start from 162 and yield
    // 324.
    for (int run = 0; run < 3; ++run) {
        EXPECT_EQ(state.BeginEditor(width), 162);
        width = state.End();
    }
    EXPECT_EQ(width, 81);
}

TEST_F(RunState, AStatusToConfirmAsksAndNoOrACancelRequestStopsTheRun) {
    struct Case {
        host::MsgBoxResult answer;
        bool cancelRequested;
        bool cancel;
    };
    // The run goes on after Yes without a cancel request. No stops it, and an earlier request
    // stops it even when the answer is Yes.
    for (const Case& c : {Case{host::vbYes, false, false}, Case{host::vbNo, false, true},
                          Case{host::vbYes, true, true}}) {
        state.BeginList(75, 0, 0, 0);
        if (c.cancelRequested) state.RequestCancel();
        host.msgBox->Answer(c.answer);
        bool cancel = false;
        state.StatusMessageWithWait("Half way.", cancel);
        EXPECT_EQ(cancel, c.cancel);
        state.End();
    }
    // Three boxes for three cases: the question is asked even where a cancel was already
    // requested. ASSERT guards the indexing that follows.
    ASSERT_EQ(Shown().size(), 3u);
    EXPECT_EQ(Shown()[0].prompt, "Half way.\r\n\r\nDo you want to continue with processing?");
    EXPECT_EQ(Shown()[0].style, host::vbYesNo | host::vbQuestion);
    EXPECT_EQ(Shown()[0].title, "Processing Status");
}

TEST_F(RunState, DuplicateQuestionsShowBothDatesDefaultToNoAndIgnoreACancelRequest) {
    vb::RegionalSettings uk;
    // A day-first format makes the prompt prove that the regional setting is used: 1 March has to
    // appear as 01/03/2026.
    uk.shortDateFormat = "dd/MM/yyyy";
    host::SetLocale(std::make_shared<host::FixedLocale>(uk));
    state.BeginList(75, 0, 0, 0);
    state.RequestCancel();
    // The answers are used in the order they are queued: Yes for the Summary question, No for the
    // Detail question.
    host.msgBox->Answer(host::vbYes);
    host.msgBox->Answer(host::vbNo);
    // Starts as true so that the Yes has to clear the flag; a call that left it untouched would
    // fail the next check.
    bool cancel = true;
    state.SummaryDuplicateData(vb::MakeDate(2026, 3, 1), vb::MakeDate(2026, 3, 31), "Host", cancel);
    EXPECT_FALSE(cancel) << "Yes loads the file, whatever the cancel request";
    state.DetailDuplicateData(vb::MakeDate(2026, 2, 1), vb::MakeDate(2026, 2, 28), "ACCT", cancel);
    EXPECT_TRUE(cancel);
    // Reset before the first ASSERT, since a failing ASSERT returns from the test at once and
    // would skip this line.
    host::SetLocale(nullptr);
    ASSERT_EQ(Shown().size(), 2u);
    EXPECT_EQ(Shown()[0].prompt,
              "A Summary file with the date range of 01/03/2026 - 31/03/2026 appears to have "
              "already been loaded.\r\n\r\nDo you want to continue loading the Summary file?");
    EXPECT_EQ(Shown()[1].prompt,
              "A Detail file with the date range of 01/02/2026 - 28/02/2026 appears to have "
              "already been loaded.\r\n\r\nDo you want to continue loading the Detail file?");
    EXPECT_EQ(Shown()[1].style, host::vbYesNo | host::vbExclamation | host::vbDefaultButton2);
    EXPECT_EQ(Shown()[1].title, host::AppTitle);
}

TEST_F(RunState, ADifferentDataSourceIsAskedAboutUnlessTheAdministratorsConnectionIsUsed) {
    EXPECT_TRUE(CProcessRunState::ConfirmDataSource(true, "Other", "TAVO"));
    // The names differ in case alone and count as the same data source, so no box is shown.
    EXPECT_TRUE(CProcessRunState::ConfirmDataSource(false, "tavo", "TAVO"));
    EXPECT_TRUE(Shown().empty());
    host.msgBox->Answer(host::vbNo);
    EXPECT_FALSE(CProcessRunState::ConfirmDataSource(false, "Other", "TAVO"));
    host.msgBox->Answer(host::vbYes);
    EXPECT_TRUE(CProcessRunState::ConfirmDataSource(false, "", "TAVO"));
    ASSERT_EQ(Shown().size(), 2u);
    EXPECT_EQ(Shown()[0].prompt,
              "The datasource name specified under the Process Options tab does not match the "
              "datasource name TAVO Administrator is currently connected to.\r\n\r\n"
              "Current Datasource: TAVO\r\nProcess Datasource: Other\r\n\r\n"
              "Do you want to continue processing?");
    EXPECT_EQ(Shown()[0].style, host::vbYesNo | host::vbQuestion);
}

TEST_F(RunState, TheClosingTextsOfBothWindows) {
    // One answer is queued for the first question. The second has none queued and is expected to
    // come back as false.
    host.msgBox->Answer(host::vbYes);
    EXPECT_TRUE(CProcessRunState::AskListEventLog(true, "Processing Complete!", ""));
    EXPECT_FALSE(CProcessRunState::AskListEventLog(false, "Process Complete - Errors Found",
                                                   "User cancelled processing."));
    CProcessRunState::ShowEditorOutcome(true, "Processing Complete!", "");
    CProcessRunState::ShowEditorOutcome(false, "", "User cancelled duplicate load.");
    ASSERT_EQ(Shown().size(), 4u);
    EXPECT_EQ(Shown()[0].prompt,
              "Processing Complete!\r\n\r\nWould you like to see the event log?");
    EXPECT_EQ(Shown()[0].style, host::vbYesNo | host::vbInformation | host::vbDefaultButton2);
    EXPECT_EQ(Shown()[1].prompt,
              "Process TAVO failed: User cancelled processing.\r\n\r\n"
              "Would you like to see the event log?");
    EXPECT_EQ(Shown()[1].style, host::vbYesNo | host::vbCritical | host::vbDefaultButton2);
    EXPECT_EQ(Shown()[2].prompt, "Processing Complete!");
    EXPECT_EQ(Shown()[2].style, host::vbInformation);
    EXPECT_EQ(Shown()[3].prompt, "TAVO Processing failed: User cancelled duplicate load.");
    EXPECT_EQ(Shown()[3].style, host::vbCritical);
}

}  // namespace
}  // namespace tavo

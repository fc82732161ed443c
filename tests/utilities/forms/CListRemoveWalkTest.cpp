/*
 * Runs the question-and-remove loop for selected rows against scripted message boxes. Each case
 * queues its answers, lets the walk call back for every row, and then compares how it ended, which
 * rows went and how many boxes appeared. The style of each box is checked by its prompt.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/Scripted.h"
#include "utilities/forms/CListRemoveWalk.h"

namespace tavo {
namespace {

using host::MsgBoxResult;
using End = CListRemoveWalk::End;

// One walk from start to end, with the answers used up in the order listed.
struct Case {
    const char* name;
    long rows;
    std::vector<MsgBoxResult> answers;
    long failingRow;  // -1: none fails
    End end;
    // Row numbers as the remove callback receives them. They do not move down after a removal:
    // three rows removed give 0, 1, 2.
    std::vector<long> removed;
    // For YesNoYes this is one opening question plus one for each of three rows, so 4.
    long questions;  // message boxes shown, the failure message included
};

class RemoveWalk : public ::testing::TestWithParam<Case> {};

TEST_P(RemoveWalk, AsksRemovesAndStops) {
    const Case& c = GetParam();
    host::ScopedScriptedHost host;
    for (MsgBoxResult answer : c.answers) host.msgBox->Answer(answer);
    std::vector<long> visited, removed;
    const auto result = CListRemoveWalk::Run(
        c.rows, "Confirm each?",
        {[&](long row) { visited.push_back(row); },
         [](long row) { return "Remove row " + std::to_string(row) + "?"; },
         [&](long row) {
             // False reports a failed removal; the row is not recorded and must not count in
             // result.removed.
             if (row == c.failingRow) return false;
             removed.push_back(row);
             return true;
         },
         [](long row) { return "Unable to remove row " + std::to_string(row); }});
    EXPECT_EQ(result.end, c.end);
    EXPECT_EQ(removed, c.removed);
    EXPECT_EQ(result.removed, static_cast<long>(c.removed.size()));
    ASSERT_EQ(static_cast<long>(host.msgBox->shown.size()), c.questions);
    for (const auto& shown : host.msgBox->shown) {
        // rfind from position 0 matches only at the start. Questions about a row have the second
        // button, No, as the default; the opening question does not.
        if (shown.prompt.rfind("Remove row", 0) == 0)
            EXPECT_EQ(shown.style, host::vbYesNoCancel | host::vbQuestion | host::vbDefaultButton2);
        else if (shown.prompt == "Confirm each?")
            EXPECT_EQ(shown.style, host::vbYesNoCancel | host::vbQuestion);
        else
            EXPECT_EQ(shown.style, host::vbCritical);
    }
}

// Cancel counts as Cancelled only at the opening question; at a row's question the walk ends as
// Finished and keeps what was removed. In FailureStops, No removes row 0, row 1 fails, and row 2
// is never tried.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemoveWalk,
    ::testing::Values(
        // One row: only the per-row question; No (the default) removes nothing.
        Case{"OneRowYes", 1, {host::vbYes}, -1, End::Finished, {0}, 1},
        Case{"OneRowDefaultNo", 1, {}, -1, End::Finished, {}, 1},
        // Three rows, no confirmation: all removed without further questions.
        Case{"ThreeRowsConfirmNone", 3, {host::vbNo}, -1, End::Finished, {0, 1, 2}, 1},
        Case{"CancelAtFirstQuestion", 3, {host::vbCancel}, -1, End::Cancelled, {}, 1},
        // Confirm each: Yes, Yes, then Cancel leaves the walk.
        Case{"YesThenCancel", 2, {host::vbYes, host::vbYes, host::vbCancel}, -1, End::Finished,
             {0}, 3},
        Case{"YesNoYes", 3, {host::vbYes, host::vbYes, host::vbNo, host::vbYes}, -1,
             End::Finished, {0, 2}, 4},
        // A failure half-way shows its text and stops.
        Case{"FailureStops", 3, {host::vbNo}, 1, End::Failed, {0}, 2}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavo

/*
 * Drives the state behind a machine search dialog through its calls and checks rows, buttons,
 * status text and closing. SearchStarted comes first, MachineFound adds rows and returns true once
 * the enumeration should stop, and SearchEnded settles the result. Cancel, or Ok with a name, only
 * requests a stop while the search runs; closing has to wait until it has ended.
 */
#include "utilities/CMachineBrowserState.h"

#include <gtest/gtest.h>

namespace tavo {
namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

TEST(CMachineBrowserState, SearchRowIsReplacedByTheMachinesFound) {
    CMachineBrowserState s;
    s.SearchStarted();
    EXPECT_EQ(s.Rows(), (Rows{{"Searching for machines...", ""}}));
    EXPECT_FALSE(s.MachineFound("A1", "first"));
    EXPECT_FALSE(s.MachineFound("B2", ""));
    s.SearchEnded("");
    EXPECT_EQ(s.Rows(), (Rows{{"A1", "first"}, {"B2", ""}}));
    EXPECT_EQ(s.SelectedRow(), 0);
    EXPECT_EQ(s.StatusText(), "Ready.");
    EXPECT_TRUE(s.OkEnabled());
    EXPECT_TRUE(s.CancelEnabled());
    EXPECT_FALSE(s.Hidden());
}

// With no rows left, the selection is -1 rather than 0.
TEST(CMachineBrowserState, SearchRowNeverRemainsWhenNothingWasFound) {
    CMachineBrowserState s;
    s.SearchStarted();
    s.SearchEnded("");
    EXPECT_TRUE(s.Rows().empty());
    EXPECT_EQ(s.SelectedRow(), -1);
}

TEST(CMachineBrowserState, CancelDuringTheSearchStopsItAndASecondCancelCloses) {
    CMachineBrowserState s;
    s.SearchStarted();
    s.Cancel();
    EXPECT_FALSE(s.CancelEnabled());
    EXPECT_EQ(s.StatusText(), "Please wait...stopping machine search.");
    EXPECT_TRUE(s.MachineFound("A1", "")) << "the stop reaches the enumeration";
    s.SearchEnded("");
    EXPECT_FALSE(s.Hidden());
    EXPECT_TRUE(s.CancelEnabled());
    // Ok is given a name first, so the empty MachineName at the end shows that Cancel discards it.
    s.Ok("ignored");
    s.Cancel();
    EXPECT_TRUE(s.Hidden());
    EXPECT_EQ(s.MachineName(), "");
}

TEST(CMachineBrowserState, OkDuringTheSearchWithANameClosesOnceStopped) {
    CMachineBrowserState s;
    s.SearchStarted();
    s.Ok("TYPED");
    EXPECT_FALSE(s.OkEnabled());
    EXPECT_TRUE(s.StopRequested());
    EXPECT_EQ(s.StatusText(), "Please wait...stopping machine search.");
    EXPECT_FALSE(s.Hidden());
    s.SearchEnded("TYPED");
    EXPECT_TRUE(s.Hidden());
    EXPECT_EQ(s.MachineName(), "TYPED");
}

// Unlike Cancel, an empty Ok requests no stop, so MachineFound keeps returning false and the
// search goes on.
TEST(CMachineBrowserState, OkDuringTheSearchWithAnEmptyBoxDoesNothingVisible) {
    CMachineBrowserState s;
    s.SearchStarted();
    s.Ok("");
    EXPECT_TRUE(s.OkEnabled());
    EXPECT_FALSE(s.StopRequested());
    EXPECT_EQ(s.StatusText(), "");
    EXPECT_FALSE(s.MachineFound("A1", ""));
    EXPECT_TRUE(s.Searching());
}

// No search is running any more, so Ok closes at once.
TEST(CMachineBrowserState, OkAfterTheSearchTakesTheBoxAndCloses) {
    CMachineBrowserState s;
    s.SearchStarted();
    s.SearchEnded("");
    s.Ok("B2");
    EXPECT_TRUE(s.Hidden());
    EXPECT_EQ(s.MachineName(), "B2");
}

}  // namespace
}  // namespace tavo

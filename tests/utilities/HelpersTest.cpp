/*
 * Covers the small helpers: GUID text, clock, clipboard and yield calls, process ids, the name and
 * value collection, the string stack and the profiler. Tests that involve time or the clipboard
 * install a scripted host, so they advance a clock by hand and never wait.
 */
#include <chrono>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "host/Scripted.h"
#include "utilities/CNameValueCollection.h"
#include "utilities/CProfiler.h"
#include "utilities/CStackString.h"
#include "utilities/MAppYield.h"
#include "utilities/MProcessID.h"
#include "utilities/MVBHelper.h"
#include "vb/RuntimeError.h"

namespace tavo {
namespace {

TEST(MVBHelper, GuidTextIs32UpperHexDigits) {
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        const std::string guid = MVBHelper::NewGuidString();
        ASSERT_EQ(guid.size(), 32u);
        EXPECT_EQ(guid.find_first_not_of("0123456789ABCDEF"), std::string::npos) << guid;
        EXPECT_EQ(guid[12], '4') << guid;  // a random GUID, in field order
        seen.insert(guid);
    }
    EXPECT_EQ(seen.size(), 50u);
}

TEST(MVBHelper, ClockClipboardAndYieldGoThroughTheHost) {
    host::ScopedScriptedHost host;
    const vb::Currency before = MVBHelper::HighResMilliseconds();
    host.clock->Advance(12.3456);
    // Currency keeps four decimals as an integer scaled by 10000, so 12.3456 ms is a difference of
    // exactly 123456.
    EXPECT_EQ(MVBHelper::HighResMilliseconds().scaled - before.scaled, 123456);

    host.clipboard->text = "old";
    MVBHelper::CopyToClipboard("new text");
    EXPECT_EQ(host.clipboard->text, "new text");

    MAppYield::YieldIfInputPending(false);
    MAppYield::YieldIfInputPending(true);
    EXPECT_EQ(host.yield->count, 2);
    EXPECT_FALSE(MVBHelper::IsRunningInIDE());
}

TEST(MProcessID, EighteenDigitsOfUtcTime) {
    using namespace std::chrono;
    const auto t = sys_days{year{2004} / 3 / 7} + hours{5} + minutes{6} + seconds{7} +
                   milliseconds{89} + microseconds{999};
    // Fourteen digits of date and time, then the milliseconds padded to four digits: 89 becomes
    // "0089". The 999 microseconds are dropped, not rounded up to 90.
    EXPECT_EQ(MProcessID::ProcessIDAt(t), "200403070506070089");
    const std::string now = MProcessID::NewProcessID();
    ASSERT_EQ(now.size(), 18u);
    EXPECT_EQ(now.find_first_not_of("0123456789"), std::string::npos);
    // Milliseconds stay below 1000, so the first of their four digits is always 0.
    EXPECT_EQ(now[14], '0');
}

TEST(CNameValueCollection, NamesCompareWithoutCase) {
    CNameValueCollection c;
    c.Add("Key", "1");
    EXPECT_EQ(c.Item("KEY"), "1");
    EXPECT_TRUE(c.Exists("kEy"));
    EXPECT_EQ(c.Item("missing"), "");
    EXPECT_FALSE(c.Exists("missing"));
    // The literal is split before "e" because a \x escape takes in every hex digit that follows,
    // and "e" is one.
    c.Add(
        "Gr\xC3\x96\xC3\x9F"
        "e",
        "x");  // GRÖße
    EXPECT_EQ(c.Item("gr\xC3\xB6\xC3\x9F"
                     "e"),
              "x");
}

TEST(CNameValueCollection, AddMovesARepeatedNameToTheEnd) {
    CNameValueCollection c;
    c.Add("a", "x");
    c.Add("b", "y");
    // Replaces "a" without regard to case, but as a removal and a new entry, so "b" moves up to
    // position 1.
    c.Add("A", "z");
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(c.ItemByIndex(1), "y");
    EXPECT_EQ(c.ItemByIndex(2), "z");
    EXPECT_EQ(c.ItemByIndex(0), "");
    EXPECT_EQ(c.ItemByIndex(3), "");

    c.SetItem("b", "w");  // replaces in place
    EXPECT_EQ(c.ItemByIndex(1), "w");
    c.SetItem("c", "new");  // appends
    EXPECT_EQ(c.ItemByIndex(3), "new");
    c.SetItemByIndex(2, "zz");
    // A position outside the list is ignored and does not lengthen it.
    c.SetItemByIndex(9, "ignored");
    EXPECT_EQ(c.Item("a"), "zz");
    EXPECT_EQ(c.Count(), 3);
}

TEST(CNameValueCollection, RemovingEntries) {
    CNameValueCollection c;
    c.Add("a", "1");
    c.Add("b", "2");
    c.Add("c", "3");
    c.Remove("B");
    c.Remove("none");
    EXPECT_EQ(c.Count(), 2);
    EXPECT_EQ(c.ItemByIndex(2), "3");
    // Positions 0 and 3 lie outside the two remaining entries and change nothing; position 1
    // removes "a" and leaves "3".
    c.RemoveAt(0);
    c.RemoveAt(3);
    c.RemoveAt(1);
    EXPECT_EQ(c.Count(), 1);
    EXPECT_EQ(c.ItemByIndex(1), "3");
    c.Clear();
    EXPECT_EQ(c.Count(), 0);
}

TEST(CStackString, LastPushedComesOffFirst) {
    CStackString s;
    s.Push("a");
    s.Push("b");
    EXPECT_EQ(s.Count(), 2);
    EXPECT_EQ(s.Peek(), "b");
    EXPECT_EQ(s.Pop(), "b");
    EXPECT_EQ(s.Pop(), "a");
    EXPECT_EQ(s.Count(), 0);
    // A try block instead of EXPECT_THROW, since the error number has to be checked too.
    try {
        s.Pop();
        FAIL() << "Pop of an empty stack must raise";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.Number, vb::ErrSubscriptOutOfRange);
    }
    EXPECT_THROW(s.Peek(), vb::RuntimeError);
    s.Push("x");
    s.Push("y");
    s.Clear();
    EXPECT_EQ(s.Count(), 0);
}

TEST(CProfiler, NestedBlocksAddToTheirParentWithoutPauses) {
    host::ScopedScriptedHost host;
    CProfiler p;
    // Ending a block when none is open gives 0 and raises nothing.
    EXPECT_EQ(p.EndBlock("nothing open"), 0);
    p.StartBlock("outer");
    host.clock->Advance(10);
    p.StartBlock("inner");
    EXPECT_EQ(p.OpenBlocks(), 2);
    EXPECT_EQ(p.CurrentBlock(), "inner");
    host.clock->Advance(5);
    // Pausing stops only the current block: inner counts 5 + 2 = 7, while outer keeps running
    // through the pause and gets 10 + 5 + 100 + 2 = 117.
    p.PauseBlock();
    host.clock->Advance(100);
    p.UnPauseBlock();
    host.clock->Advance(2);
    EXPECT_DOUBLE_EQ(p.EndBlock("inner"), 7);
    // Read while outer is still open: it holds the time of the blocks that have ended inside it.
    EXPECT_DOUBLE_EQ(p.InnerTotal(), 7);
    EXPECT_EQ(p.CurrentBlock(), "outer");
    EXPECT_DOUBLE_EQ(p.EndBlock("outer"), 117);
    EXPECT_EQ(p.OpenBlocks(), 0);
}

}  // namespace
}  // namespace tavo

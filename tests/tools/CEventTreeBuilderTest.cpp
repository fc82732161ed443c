/*
 * Checks how event log records become tree nodes and detail texts, and how the viewer's filter
 * reads its day count and machine name. The tree tests make records with Entry and RunLines, hand
 * them to Reset, and compare what Build and Expand return. Build gives the roots, their dates and
 * one placeholder below each date; Expand takes the key of a date and gives the real nodes below
 * it. Lines turns nodes into strings, so that a whole subtree is compared in order at once.
 */
#include "tools/CEventTreeBuilder.h"
#include "tools/CEventViewerFilter.h"

#include <gtest/gtest.h>

#include "vb/OleDate.h"

namespace tavo {
namespace {

using Node = CEventTreeBuilder::Node;

// Makes a record of January 2026 at five minutes past `hour`, so hour 10 shows as 10:05:00 AM in
// the expected labels.
WinEventLogRecord Entry(int day, int hour, int type, int category, std::vector<std::string> strings) {
    WinEventLogRecord r;
    r.TimeGenerated = vb::MakeDate(2026, 1, day, hour, 5, 0);
    r.EventType = static_cast<int16_t>(type);
    r.EventCategory = static_cast<int16_t>(category);
    // The event ID follows from the type: type 1 gives 3, type 2 gives 2 and the others 1. The
    // detail text test relies on the 3.
    r.EventID = type == 1 ? 3 : type == 2 ? 2 : 1;
    // The count is taken before the move below, which leaves `strings` in an unspecified state.
    r.NumStrings = static_cast<int16_t>(strings.size());
    r.StringList = std::move(strings);
    return r;
}

// Puts the two header lines that assign an entry to a process run in front of `line`, which is
// then the text its label shows.
std::string RunLines(const std::string& id, const std::string& line) {
    return "Process: Detail File Load\r\nProcess Id: " + id + "\r\n" + line;
}

// Writes each node as "parent > key | text | image", with " red" at the end for a red one. A root
// has no parent key, so its line starts with " > ".
std::vector<std::string> Lines(const std::vector<Node>& nodes) {
    std::vector<std::string> out;
    for (const Node& n : nodes)
        out.push_back(n.parentKey + " > " + n.key + " | " + n.text + " | " +
                      std::to_string(n.image) + (n.red ? " red" : ""));
    return out;
}

// The label is the type padded to 13 characters, the time, and the first line left once the
// process lines are taken off: "Process: Feed", "first line", "second" gives "first line" and the
// name "Feed". Without strings the label ends after the time.
TEST(CEventTreeBuilderTest, DisplayLineConsumesTheProcessLines) {
    struct Case {
        std::vector<std::string> strings;
        int type;
        std::string label, name, id;
    } cases[] = {
        {{RunLines("42", "Loaded 10 rows\r\nmore")}, 4, "Information: 10:05:00 AM: Loaded 10 rows",
         "Detail File Load", "42"},
        {{}, 1, "Error:       10:05:00 AM", "", ""},
        {{"Process: Feed\r\nfirst line\r\nsecond"}, 2, "Warning:     10:05:00 AM: first line",
         "Feed", ""},
        {{"plain text"}, 8, "Unknown:     10:05:00 AM: plain text", "", ""},
        // No line after the consumed one: the label shows the rest.
        {{"Process: Feed\r\nProcess Id: 7"}, 4, "Information: 10:05:00 AM: Process Id: 7", "Feed",
         "7"},
    };
    for (const Case& c : cases) {
        // Both start as "x" so that the test notices if an entry without process lines leaves them
        // unchanged instead of emptying them.
        std::string name = "x", id = "x";
        EXPECT_EQ(CEventTreeBuilder::BuildDisplayLine(Entry(15, 10, c.type, 2, c.strings), name, id),
                  c.label);
        EXPECT_EQ(name, c.name) << c.label;
        EXPECT_EQ(id, c.id) << c.label;
    }
}

/// Three days newest first: a run that crosses midnight (id 9), an error, an
/// interleaved second run, a loose entry, and entries of categories 1, 3 and 9.
std::vector<WinEventLogRecord> Fixture() {
    // The numbers at the right are positions counted from 1, and they return as the ten digits at
    // the end of the entry keys: the failed run is the fourth, hence 0000000004. Inserting or
    // moving an entry changes the keys expected below.
    return {
        Entry(15, 10, 4, 2, {RunLines("9", "run 9 ends")}),           // 1
        Entry(15, 9, 4, 1, {"admin note"}),                       // 2
        Entry(15, 8, 4, 9, {"other category"}),                   // 3
        Entry(15, 0, 1, 2, {RunLines("9", "run 9 failed")}),           // 4
        Entry(14, 23, 4, 2, {RunLines("9", "run 9 starts")}),          // 5
        Entry(14, 22, 4, 2, {"loose newer"}),                     // 6
        Entry(14, 21, 2, 2, {RunLines("8", "run 8 warns")}),           // 7
        Entry(14, 20, 4, 2, {RunLines("9", "run 9 earlier")}),         // 8
        Entry(14, 19, 4, 2, {RunLines("8", "run 8 starts")}),          // 9
        Entry(14, 18, 4, 2, {}),                                  // 10
        Entry(13, 12, 4, 3, {"report"}),                          // 11
    };
}

TEST(CEventTreeBuilderTest, DatesProcessesAndEntriesInTheirOrder) {
    CEventTreeBuilder builder;
    builder.Reset(Fixture());
    const auto nodes = builder.Build(true, true, true);
    // Categories 1, 2 and 3 each have their root, while the entry of category 9 appears nowhere.
    // January 15 is red under Processing because of the error at 12:05 AM; the warning on January
    // 14 does not colour its date. A placeholder key is the date followed directly by 1, without
    // the underscore of a real entry key.
    EXPECT_EQ(Lines(nodes), (std::vector<std::string>{
        " > KEY_ADMIN_ROOT | Administration | 5",
        "KEY_ADMIN_ROOT > KEY_ADMIN_DATE_2026-01-15 | 1/15/2026 | 4",
        "KEY_ADMIN_DATE_2026-01-15 > KEY_ADMIN_ENTRY_2026-01-151 | Entry Placeholder | 0",
        " > KEY_PROCESS_ROOT | Processing | 5",
        "KEY_PROCESS_ROOT > KEY_PROCESS_DATE_2026-01-15 | 1/15/2026 | 4 red",
        "KEY_PROCESS_DATE_2026-01-15 > KEY_PROCESS_ENTRY_2026-01-151 | Entry Placeholder | 0",
        "KEY_PROCESS_ROOT > KEY_PROCESS_DATE_2026-01-14 | 1/14/2026 | 4",
        "KEY_PROCESS_DATE_2026-01-14 > KEY_PROCESS_ENTRY_2026-01-141 | Entry Placeholder | 0",
        " > KEY_REPORT_ROOT | Reporting | 5",
        "KEY_REPORT_ROOT > KEY_REPORT_DATE_2026-01-13 | 1/13/2026 | 4",
        "KEY_REPORT_DATE_2026-01-13 > KEY_REPORT_ENTRY_2026-01-131 | Entry Placeholder | 0",
    }));
    // Only the roots start expanded; the dates stay closed over their placeholders.
    for (const Node& n : nodes) EXPECT_EQ(n.expanded, n.parentKey.empty()) << n.key;

    // The run across midnight has a node under each of its dates; the error
    // turns its process red.
    EXPECT_EQ(Lines(builder.Expand("KEY_PROCESS_DATE_2026-01-15")), (std::vector<std::string>{
        "KEY_PROCESS_DATE_2026-01-15 > KEY_PROCESS_PROCESSID_2026-01-15_9 | Detail File Load Process ID: 9 | 6 red",
        "KEY_PROCESS_PROCESSID_2026-01-15_9 > KEY_PROCESS_ENTRY_2026-01-15_0000000004 | Error:       12:05:00 AM: run 9 failed | 3",
        "KEY_PROCESS_PROCESSID_2026-01-15_9 > KEY_PROCESS_ENTRY_2026-01-15_0000000001 | Information: 10:05:00 AM: run 9 ends | 1",
    }));
    // Groups in the order of their newest entries, entries oldest first; a run
    // met again after another joins its group; loose entries newest first.
    EXPECT_EQ(Lines(builder.Expand("KEY_PROCESS_DATE_2026-01-14")), (std::vector<std::string>{
        "KEY_PROCESS_DATE_2026-01-14 > KEY_PROCESS_PROCESSID_2026-01-14_9 | Detail File Load Process ID: 9 | 6",
        "KEY_PROCESS_PROCESSID_2026-01-14_9 > KEY_PROCESS_ENTRY_2026-01-14_0000000008 | Information: 8:05:00 PM: run 9 earlier | 1",
        "KEY_PROCESS_PROCESSID_2026-01-14_9 > KEY_PROCESS_ENTRY_2026-01-14_0000000005 | Information: 11:05:00 PM: run 9 starts | 1",
        "KEY_PROCESS_DATE_2026-01-14 > KEY_PROCESS_ENTRY_2026-01-14_0000000006 | Information: 10:05:00 PM: loose newer | 1",
        "KEY_PROCESS_DATE_2026-01-14 > KEY_PROCESS_PROCESSID_2026-01-14_8 | Detail File Load Process ID: 8 | 6",
        "KEY_PROCESS_PROCESSID_2026-01-14_8 > KEY_PROCESS_ENTRY_2026-01-14_0000000009 | Information: 7:05:00 PM: run 8 starts | 1",
        "KEY_PROCESS_PROCESSID_2026-01-14_8 > KEY_PROCESS_ENTRY_2026-01-14_0000000007 | Warning:     9:05:00 PM: run 8 warns | 2",
        "KEY_PROCESS_DATE_2026-01-14 > KEY_PROCESS_ENTRY_2026-01-14_0000000010 | Information: 6:05:00 PM | 1",
    }));
    // A date without entries gives no nodes rather than an error.
    EXPECT_TRUE(builder.Expand("KEY_PROCESS_DATE_2026-01-12").empty());
    // The key of a real entry leads back to its position in the list. The keys of placeholders and
    // process nodes give 0, which cannot be mistaken for an entry because positions start at 1.
    EXPECT_EQ(CEventTreeBuilder::EntryIndexOfKey("KEY_REPORT_ENTRY_2026-01-13_0000000011"), 11);
    EXPECT_EQ(CEventTreeBuilder::EntryIndexOfKey("KEY_PROCESS_ENTRY_2026-01-141"), 0);
    EXPECT_EQ(CEventTreeBuilder::EntryIndexOfKey("KEY_PROCESS_PROCESSID_2026-01-14_8"), 0);
}

TEST(CEventTreeBuilderTest, RootsFollowTheFlagsAndAnEmptyListHasItsOwnRoot) {
    CEventTreeBuilder builder;
    builder.Reset({Entry(15, 10, 4, 1, {"admin"})});
    // The middle flag alone gives the Processing root, even though the only record is an
    // administration entry: a root asked for appears without dates when it has nothing to show.
    EXPECT_EQ(Lines(builder.Build(false, true, false)),
              (std::vector<std::string>{" > KEY_PROCESS_ROOT | Processing | 5"}));
    // This Reset replaces the earlier record. With no records at all, a single expanded node with
    // a message stands in for the three roots asked for.
    builder.Reset({});
    const auto nodes = builder.Build(true, true, true);
    ASSERT_EQ(nodes.size(), 1u);
    EXPECT_EQ(nodes[0].text, "There are no TAVO events to display.");
    EXPECT_TRUE(nodes[0].expanded);
}

TEST(CEventTreeBuilderTest, MessageRowsAndDetailText) {
    // Each string starts a new row and is split at its line ends. The empty line between "a" and
    // "b" is kept, but the line end after "b" adds no row.
    const auto rows = CEventTreeBuilder::MessageRows(
        Entry(15, 10, 4, 2, {"abc\r\nx", "a\r\n\r\nb\r\n"}));
    EXPECT_EQ(rows, (std::vector<std::string>{"abc", "x", "a", "", "b"}));
    // Category 3 is spelled out as Reporting and type 1 as Error, and each string follows on a
    // line of its own.
    EXPECT_EQ(CEventTreeBuilder::DetailText(Entry(15, 10, 1, 3, {"one", "two"})),
              "Category:     Reporting\r\n\r\nEvent Type:  Error\r\nEvent ID:      3\r\n\r\n"
              "Generated:   Thursday, January 15, 2026 at 10:05:00 AM\r\n\r\n\r\n"
              "one\r\ntwo\r\n\r\n\r\n");
    int icon = 0;
    EXPECT_EQ(CEventTreeBuilder::DetailTypeName(16, icon), "Audit Failure");
    EXPECT_EQ(icon, 16);
    // `icon` still holds 16 from the call before, so the 64 shows that an unknown type sets it
    // too.
    EXPECT_EQ(CEventTreeBuilder::DetailTypeName(5, icon), "Unknown");
    EXPECT_EQ(icon, 64);
}

// Text that is no number, an empty text and a number far too large for a long share one message,
// while 0 is numeric but below the minimum and gets another.
TEST(CEventViewerFilterTest, DayTextRules) {
    struct Case {
        const char* text;
        bool ok;
        long days;
        const char* message;
    } cases[] = {
        {"1", true, 1, ""},
        {"7", true, 7, ""},
        {"0", false, 0, "Number of days must be 1 or greater."},
        {"", false, 0, "Number of days must be numeric."},
        {"x", false, 0, "Number of days must be numeric."},
        {"9e99", false, 0, "Number of days must be numeric."},
    };
    for (const Case& c : cases) {
        long days = 0;
        std::string message;
        EXPECT_EQ(CEventViewerFilter::CheckDays(c.text, days, message), c.ok) << c.text;
        EXPECT_EQ(message, c.message) << c.text;
        // The day count is compared only for accepted text; what a refused text leaves in it is
        // not laid down here.
        if (c.ok) {
            EXPECT_EQ(days, c.days);
        }
    }
    const vb::Date today = vb::MakeDate(2026, 3, 2, 14, 0, 0);
    // Today counts as the first day and the time of day is dropped: 1 day back from March 2, 14:00
    // starts at midnight of March 2, and 7 days reach six dates back, to February 24.
    EXPECT_EQ(CEventViewerFilter::OldestDate(today, 1), vb::MakeDate(2026, 3, 2));
    EXPECT_EQ(CEventViewerFilter::OldestDate(today, 7), vb::MakeDate(2026, 2, 24));
    EXPECT_EQ(CEventViewerFilter::StoredDays("12"), "12");
    // An empty count is stored as 7, and a stored value that is empty or not numeric is also
    // restored as 7.
    EXPECT_EQ(CEventViewerFilter::StoredDays(""), "7");
    EXPECT_EQ(CEventViewerFilter::RestoredDays(""), "7");
    EXPECT_EQ(CEventViewerFilter::RestoredDays("abc"), "7");
    EXPECT_EQ(CEventViewerFilter::RestoredDays("30"), "30");
    // The local machine is given as an empty name, whatever the case of "(local)"; another name
    // passes unchanged.
    EXPECT_EQ(CEventViewerFilter::MachineToRead("(LOCAL)"), "");
    EXPECT_EQ(CEventViewerFilter::MachineToRead("(local)"), "");
    EXPECT_EQ(CEventViewerFilter::MachineToRead("host2"), "host2");
    EXPECT_TRUE(CEventViewerFilter::DayKeyAccepted('5'));
    EXPECT_FALSE(CEventViewerFilter::DayKeyAccepted('-'));
}

}  // namespace
}  // namespace tavo

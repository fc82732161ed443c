/*
 * Checks how the load archive window's filter is saved, read back and turned into dates and source
 * locations. Most checks call static functions. Stored values pass through a lookup by name, which
 * a map in memory stands in for here, so a saved filter can be written, put in a map and read
 * again. Date ranges depend on the current time, which a scripted host supplies. Only the flag for
 * stale source locations lives in a filter object, and its test depends on the order of the calls.
 */
#include "archive/CLoadArchiveFilterState.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host/Scripted.h"
#include "vb/OleDate.h"

namespace tavo {
namespace {

using Filter = CLoadArchiveFilterState;

// A name missing from the map reads as an empty text, so these tests treat a value never stored
// and one stored empty alike.
std::optional<Filter::Remembered> ReadFrom(const std::map<std::string, std::string>& stored) {
    return Filter::Read([&stored](const std::string& name) {
        const auto found = stored.find(name);
        return found == stored.end() ? std::string() : found->second;
    });
}

TEST(CLoadArchiveFilterState, RemembersTheSixValuesInTheirStoredForms) {
    // The start carries a time of 10:00, which the stored form drops: it is written as 20260304
    // and reads back below as midnight of that day.
    const auto written =
        Filter::Write("Use Specific Dates", vb::MakeDate(2026, 3, 4, 10, 0, 0),
                      vb::MakeDate(2026, 11, 30), {true, false, true, false}, "...FeedA", true);
    // Compared as a vector, so the order of the six pairs counts too; the check after it picks the
    // load types by their index, 3.
    const std::vector<std::pair<std::string, std::string>> expected{
        {"MainDateKeyword", "Use Specific Dates"},
        {"MainDateStart", "20260304"},
        {"MainDateEnd", "20261130"},
        {"MainLoadTypes", "SI"},
        {"MainSourceFileLocation", "...FeedA"},
        {"MainShowArchivedLoads", "Y"}};
    EXPECT_EQ(written, expected);
    EXPECT_EQ(Filter::Write("Use All Dates", vb::MakeDate(2026, 1, 1), vb::MakeDate(2026, 1, 1),
                            {false, false, false, false}, "All", false)[3]
                  .second,
              "")
        << "no box checked stores an empty text";

    const std::map<std::string, std::string> stored(written.begin(), written.end());
    const auto read = ReadFrom(stored);
    // Ends the test here when nothing was read, since the lines below dereference the optional.
    ASSERT_TRUE(read);
    EXPECT_EQ(read->dateEntry, "Use Specific Dates");
    EXPECT_EQ(read->start, vb::MakeDate(2026, 3, 4));
    EXPECT_EQ(read->end, vb::MakeDate(2026, 11, 30));
    EXPECT_EQ(read->loadTypes, (Filter::LoadTypes{true, false, true, false}));
    EXPECT_EQ(read->sourceLocation, "...FeedA");
    EXPECT_TRUE(read->showArchived);
}

struct ReadCase {
    // Also becomes the end of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    // Leaves out the date entry, which the test adds itself.
    std::map<std::string, std::string> stored;
    Filter::LoadTypes types;
    // Only whether a start date was read is compared, not which date.
    bool hasStart;
    bool showArchived;
};

class RememberedValues : public testing::TestWithParam<ReadCase> {};

TEST_P(RememberedValues, ReadAsTheWindowTakesThem) {
    std::map<std::string, std::string> stored = GetParam().stored;
    // Without a date entry Read returns nothing at all, whatever else is stored. As emplace keeps
    // an existing key, a case could still bring its own.
    stored.emplace("MainDateKeyword", "Current Week");
    const auto read = ReadFrom(stored);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->loadTypes, GetParam().types);
    EXPECT_EQ(read->start.has_value(), GetParam().hasStart);
    EXPECT_EQ(read->showArchived, GetParam().showArchived);
}

// An empty type text reads as all four types, although Write stores the same text when no box is
// checked, so that choice does not survive a round trip. "2025-1-2" is eight characters long like
// "20250102", which shows that the length alone does not make a date.
INSTANTIATE_TEST_SUITE_P(
    CLoadArchiveFilterState, RememberedValues,
    testing::Values(ReadCase{"EmptyTypesMeanAllFour",
                             {{"MainLoadTypes", ""}},
                             {true, true, true, true},
                             false,
                             false},
                    ReadCase{"LettersInAnyCaseAndOrder",
                             {{"MainLoadTypes", "rd"}, {"MainShowArchivedLoads", "Y"}},
                             {false, true, false, true},
                             false,
                             true},
                    ReadCase{"ALowerCaseYIsNo",
                             {{"MainLoadTypes", "S"}, {"MainShowArchivedLoads", "y"}},
                             {true, false, false, false},
                             false,
                             false},
                    ReadCase{"EightDigitsAreADate",
                             {{"MainDateStart", "20250102"}},
                             {true, true, true, true},
                             true,
                             false},
                    ReadCase{"SevenDigitsAreNoDate",
                             {{"MainDateStart", "2025012"}},
                             {true, true, true, true},
                             false,
                             false},
                    ReadCase{"ADateWithSeparatorsIsNoDate",
                             {{"MainDateStart", "2025-1-2"}},
                             {true, true, true, true},
                             false,
                             false}),
    [](const testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });

// The other values are present, yet the missing date entry alone makes Read return nothing.
TEST(CLoadArchiveFilterState, AnEmptyDateEntryIsTheFirstUse) {
    EXPECT_FALSE(ReadFrom({{"MainLoadTypes", "S"}, {"MainShowArchivedLoads", "Y"}}));
}

TEST(CLoadArchiveFilterState, FirstUseRunsFromTheFirstDayOfThePreviousMonthToToday) {
    // February has no 31st, so the month before March 31 must be found without keeping the day.
    // The end loses its time of 15:00.
    EXPECT_EQ(Filter::FirstUseDates(vb::MakeDate(2026, 3, 31, 15, 0, 0)),
              std::make_pair(vb::MakeDate(2026, 2, 1), vb::MakeDate(2026, 3, 31)));
    // From January the previous month lies in the year before.
    EXPECT_EQ(Filter::FirstUseDates(vb::MakeDate(2026, 1, 15)),
              std::make_pair(vb::MakeDate(2025, 12, 1), vb::MakeDate(2026, 1, 15)));
}

TEST(CLoadArchiveFilterState, EntriesGiveTheirDateRanges) {
    host::ScopedScriptedHost host;
    // DateRange is given no current time, so the clock must be set before the calls below.
    host.clock->SetNow(vb::MakeDate(2026, 1, 15, 10, 30, 0));  // a Thursday
    const std::vector<std::string> expected{
        "Use All Dates", "Use Specific Dates", "Run Date (Today)", "Previous Day to Current Day",
        "Current Week",  "Current Month",      "Previous Day",     "Previous Week",
        "Previous Month"};
    EXPECT_EQ(Filter::DateEntries(), expected);
    // Passed for every entry, but only entry 1 returns them, and unchanged: its end gets no
    // 23:59:59.
    const vb::Date a = vb::MakeDate(2020, 5, 6), b = vb::MakeDate(2020, 7, 8);
    struct Case {
        int entry;
        vb::Date start, end;
    };
    // Weeks run from Sunday to Saturday: for Thursday the 15th the current one is the 11th to the
    // 17th, the previous one the 4th to the 10th. Entry 9 lies past the last index, 8, and gives
    // no dates, like entry 0.
    const std::vector<Case> cases{
        {0, vb::Date::NoDate(), vb::Date::NoDate()},
        {1, a, b},
        {2, vb::MakeDate(2026, 1, 15), vb::MakeDate(2026, 1, 15, 23, 59, 59)},
        {3, vb::MakeDate(2026, 1, 14), vb::MakeDate(2026, 1, 15, 23, 59, 59)},
        {4, vb::MakeDate(2026, 1, 11), vb::MakeDate(2026, 1, 17, 23, 59, 59)},
        {5, vb::MakeDate(2026, 1, 1), vb::MakeDate(2026, 1, 31, 23, 59, 59)},
        {6, vb::MakeDate(2026, 1, 14), vb::MakeDate(2026, 1, 14, 23, 59, 59)},
        {7, vb::MakeDate(2026, 1, 4), vb::MakeDate(2026, 1, 10, 23, 59, 59)},
        {8, vb::MakeDate(2025, 12, 1), vb::MakeDate(2025, 12, 31, 23, 59, 59)},
        {9, vb::Date::NoDate(), vb::Date::NoDate()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const auto [start, end] = Filter::DateRange(c.entry, a, b);
        EXPECT_EQ(vb::ToIsoDateTime(start), vb::ToIsoDateTime(c.start));
        EXPECT_EQ(vb::ToIsoDateTime(end), vb::ToIsoDateTime(c.end));
    }
    // The result is the index in the list above; the text must match in case as well.
    EXPECT_EQ(Filter::EntryOfText("Current Month"), 5);
    EXPECT_EQ(Filter::EntryOfText("current month"), std::nullopt);
}

TEST(CLoadArchiveFilterState, SourceLocationsAsTheListOffersThem) {
    const std::string fifty(50, 'a');
    // At 51 characters it is one over the limit. The three dots and the last 47 characters make 50
    // again, so the "b" and three of the "c" go.
    const std::string fiftyOne = "b" + std::string(50, 'c');
    EXPECT_EQ(Filter::ShownSourceLocation(fifty), fifty);
    EXPECT_EQ(Filter::ShownSourceLocation(fiftyOne), "..." + std::string(47, 'c'));
    // Characters, not bytes, are counted.
    const std::string accented = std::string(48, 'a') + "\xC3\xA9\xC3\xA9";
    // The text has 48 + 2 = 50 characters but 52 bytes; a count of bytes would shorten it.
    EXPECT_EQ(Filter::ShownSourceLocation(accented), accented);

    const auto none = Filter::SourceLocationEntries({}, "");
    EXPECT_EQ(none.entries, std::vector<std::string>{"All"});
    EXPECT_EQ(none.selected, 0);
    // "All" takes index 0, so the third location offered, "FeedB", is selected at 3.
    const auto list = Filter::SourceLocationEntries({"FeedA", fiftyOne, "FeedB"}, "FeedB");
    EXPECT_EQ(list.entries,
              (std::vector<std::string>{"All", "FeedA", "..." + std::string(47, 'c'), "FeedB"}));
    EXPECT_EQ(list.selected, 3);
    EXPECT_EQ(Filter::SourceLocationEntries({"FeedA"}, "feeda").selected, 0)
        << "compared exactly; a location no longer offered leaves All";
    // "All" is recognised in any case and gives an empty filter, while other texts, shortened ones
    // included, pass through unchanged.
    EXPECT_EQ(Filter::SourceLocationFilter("aLL"), "");
    EXPECT_EQ(Filter::SourceLocationFilter("...cc"), "...cc");
}

TEST(CLoadArchiveFilterState, TheSourceLocationFlagIsTakenOnce) {
    Filter filter;
    // A new filter starts out stale. This call only looks, so the first take after it still
    // returns true; taking clears the flag until it is marked again.
    EXPECT_TRUE(filter.SourceLocationsStale());
    EXPECT_TRUE(filter.TakeSourceLocationsStale());
    EXPECT_FALSE(filter.TakeSourceLocationsStale());
    filter.MarkSourceLocationsStale();
    EXPECT_TRUE(filter.TakeSourceLocationsStale());
}

}  // namespace
}  // namespace tavo

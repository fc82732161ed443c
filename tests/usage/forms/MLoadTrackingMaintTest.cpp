/*
 * Checks the rules behind the load tracking list without opening a window. Registry rows go
 * through BuildListRows to become keyed display rows, and the later rules read only those rows:
 * ButtonsForRow looks at the caption and deletion cells, LoadIdOfKey at the key, LoadKindOfCaption
 * at the caption. The other tests cover the sort orders asked of the registry, the date ranges
 * behind the filter options, and the text form in which filters are remembered. Today's date comes
 * from a scripted clock, so the ranges are fixed.
 */
#include "usage/forms/MLoadTrackingMaint.h"

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/Scripted.h"
#include "usage/forms/MLoadTrackingActions.h"
#include "vb/Variant.h"

namespace tavo {
namespace {

namespace rules = MLoadTrackingMaint;
using rules::ListRow;

/// A registry list of the given rows, each (id, type, group, deleted, archived, archive).
struct Load {
    // The last three fields default to empty, which stands for a load neither deleted nor
    // archived.
    std::string id, type, group, deleted = "", archived = "", archive = "";
};

vb::VariantArray RegistryList(const std::vector<Load>& loads) {
    // Columns are the first dimension and rows the second, and both count from 1.
    vb::VariantArray list({{1, 13}, {1, static_cast<long>(loads.size())}});
    long r = 0;
    for (const Load& load : loads) {
        ++r;
        // Position decides the meaning: deletion is column 6, archive date 11, archive location 12
        // and group 13. BuildListRows puts them in another order, so group 13 ends up in display
        // cell 10, and "SYS" and "FEED" are not displayed.
        const std::string cells[13] = {load.id,        load.type,    "SYS",        "FEED",
                                       "2/3/2026 4:05:06 AM", load.deleted, "1/1/2026", "1/31/2026",
                                       "10",           "FEEDA",      load.archived, load.archive,
                                       load.group};
        for (long c = 0; c < 13; ++c) list.At(c + 1, r) = vb::Variant(cells[c]);
    }
    return list;
}

std::vector<std::string> Keys(const std::vector<ListRow>& rows) {
    std::vector<std::string> keys;
    for (const ListRow& row : rows) keys.push_back(row.key);
    return keys;
}

TEST(LoadTrackingList, SeparatorsSetLoadGroupsApartAndEveryLoadOfGroup0) {
    // Loads 1 and 2 share group 5 and stay together. Load 3 starts group 7, so G#3 precedes it.
    // Loads 4 and 5 each get a separator although both have group 0, because 0 does not join loads
    // into a group.
    const auto list = RegistryList({{"1", "Summary", "5"},
                                    {"2", "Detail", "5"},
                                    {"3", "ResUtil", "7"},
                                    {"4", "Ident", "0"},
                                    {"5", "Unknown", "0"}});
    const std::vector<ListRow> rows = rules::BuildListRows(list, 5, false);
    // A separator takes the id of the load that follows it, which keeps its key unique; the first
    // load has none before it.
    EXPECT_EQ(Keys(rows), (std::vector<std::string>{"L#1", "L#2", "G#3", "L#3", "G#4", "L#4",
                                                    "G#5", "L#5"}));
    EXPECT_TRUE(rows[2].cells.empty()) << "a separator has no cells";
    EXPECT_EQ(rows[0].cells,
              (std::vector<std::string>{"1", "Summary", "FEEDA", "1/1/2026", "1/31/2026", "10",
                                        "2/3/2026 4:05:06 AM", "", "", "", "5"}));
    // The stored type is replaced by a caption: Detail and ResUtil get their own wording, while a
    // type without one, such as Unknown, is displayed unchanged.
    EXPECT_EQ(rows[1].cells[1], "TAVOBILL Detail");
    EXPECT_EQ(rows[3].cells[1], "TAVOACCT Detail");
    EXPECT_EQ(rows[7].cells[1], "Unknown");
    // The row count argument decides how much is read: 0 gives no rows although the array holds
    // five loads.
    EXPECT_TRUE(rules::BuildListRows(list, 0, false).empty());
}

TEST(LoadTrackingList, DeletionAndArchiveTimesAreShownOnlyWhenTheyMeanSomething) {
    const std::string noDate = vb::CStr(vb::Variant(vb::Date::NoDate()));
    // All three loads share group 1, so no separators appear and the row index matches the load's
    // position.
    const auto list = RegistryList({{"1", "Summary", "1", "3/1/2026 10:00:00 AM", "", ""},
                                    {"2", "Summary", "1", noDate, "4/1/2026", "/archives/a.zip"},
                                    {"3", "Summary", "1", "", "4/1/2026", ""}});
    const std::vector<ListRow> hidden = rules::BuildListRows(list, 3, false);
    EXPECT_EQ(hidden[0].cells[rules::ColumnDateDeleted], "") << "deleted loads not shown";
    const std::vector<ListRow> shown = rules::BuildListRows(list, 3, true);
    EXPECT_EQ(shown[0].cells[rules::ColumnDateDeleted], "3/1/2026 10:00:00 AM");
    EXPECT_EQ(shown[1].cells[rules::ColumnDateDeleted], "") << "the empty date (year 100)";
    EXPECT_EQ(shown[1].cells[8], "4/1/2026");
    EXPECT_EQ(shown[1].cells[9], "/archives/a.zip");
    EXPECT_EQ(shown[2].cells[8], "") << "an archive date without a location is not shown";
}

TEST(LoadTrackingList, ButtonsFollowTheSelectedRow) {
    const auto row = [](const std::string& caption, const std::string& deleted) {
        ListRow load{"L#1", std::vector<std::string>(11)};
        load.cells[rules::ColumnLoadType] = caption;
        load.cells[rules::ColumnDateDeleted] = deleted;
        return load;
    };
    const rules::ActionButtons loadActions{true, false, true}, entryOnly{false, true, false},
        none{false, false, false};
    struct Case {
        ListRow row;
        bool showDeleted;
        rules::ActionButtons expected;
    };
    // A deletion date that is displayed outweighs the caption, so even a deleted Unknown row gets
    // entryOnly. With showDeleted false the date is ignored and the caption decides. Captions
    // match regardless of case.
    const std::vector<Case> cases = {
        {row("TAVOACCT Detail", ""), false, loadActions},
        {row("tavobill detail", ""), false, loadActions},
        {row("Summary", ""), true, loadActions},
        {row("Client", ""), false, loadActions},
        {row("Rate", ""), false, loadActions},
        {row("Ident", ""), false, loadActions},
        {row("Unknown", ""), false, none},
        {row("Summary", "3/1/2026"), true, entryOnly},
        {row("Unknown", "3/1/2026"), true, entryOnly},
        {row("Summary", "3/1/2026"), false, loadActions},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules::ButtonsForRow(&c.row, c.showDeleted), c.expected)
            << c.row.cells[rules::ColumnLoadType] << " deleted '"
            << c.row.cells[rules::ColumnDateDeleted] << "'";
    // A separator has no cells to read, so it must be recognised before any column is accessed. No
    // result at all differs from `none`, which is a definite answer with every button off.
    const ListRow separator{"G#3", {}};
    EXPECT_FALSE(rules::ButtonsForRow(&separator, true).has_value());
    EXPECT_FALSE(rules::ButtonsForRow(nullptr, true).has_value());
}

TEST(LoadTrackingList, ActionsTakeTheIdFromTheKeyAndTheKindFromTheCaption) {
    EXPECT_EQ(rules::LoadIdOfKey("L#42"), 42);
    EXPECT_EQ(rules::LoadIdOfKey("L#0"), 0);
    // The key must be "L#" followed by digits to its end; the last sample is refused because its
    // number exceeds the 32-bit range.
    for (const char* key : {"G#3", "L#", "L#4x", "42", "L#99999999999"})
        EXPECT_FALSE(rules::LoadIdOfKey(key).has_value()) << key;
    EXPECT_EQ(rules::LoadKindOfCaption("TAVOBILL Detail"), rules::ELoadKind::Detail);
    EXPECT_FALSE(rules::LoadKindOfCaption("Detail").has_value()) << "only the caption counts";
    EXPECT_EQ(MLoadTrackingActions::ViewQuery(rules::ELoadKind::Detail, 42, ""),
              "SELECT * FROM TAVODetail WHERE LoadTrackingUID=42");
    // The third argument goes directly before the table name, so it must bring its own dot.
    EXPECT_EQ(MLoadTrackingActions::ViewQuery(rules::ELoadKind::ResourceUtil, 7, "acct."),
              "SELECT * FROM acct.TAVOResourceUtilization WHERE LoadTrackingUID=7");
    EXPECT_EQ(MLoadTrackingActions::ViewQuery(rules::ELoadKind::Ident, 7, ""),
              "SELECT * FROM TAVODetailIdent WHERE LoadTrackingUID=7");
}

TEST(LoadTrackingList, ColumnClicksAskForTheRegistrysOrder) {
    struct Case {
        int column;
        bool descending;
        std::optional<std::string> order;
    };
    // The sign follows the clicked direction, but the second key LoadGroupId stays ascending. The
    // group column sorts alone, and columns 2, 5, 9 and the out-of-range 11 give no order.
    const std::vector<Case> cases = {
        {0, false, "LoadTrackingID+,LoadGroupId+"},
        {1, true, "LoadType-,LoadGroupId+"},
        {2, false, std::nullopt},
        {3, true, "StartDate-,LoadGroupId+"},
        {3, false, "StartDate+,LoadGroupId+"},
        {4, false, "EndDate+,LoadGroupId+"},
        {5, false, std::nullopt},
        {6, true, "DateLoaded-,LoadGroupId+"},
        {7, false, "DateDeleted+,LoadGroupId+"},
        {8, false, "DateArchived+,LoadGroupId+"},
        {9, true, std::nullopt},
        {10, true, "LoadGroupID-"},
        {10, false, "LoadGroupID+"},
        {11, false, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules::SortOrderOfColumn(c.column, c.descending), c.order) << "column " << c.column;
}

TEST(LoadTrackingList, DateOptionsGiveTheirRanges) {
    host::ScopedScriptedHost host;
    host.clock->SetNow(vb::MakeDate(2026, 3, 11, 9, 0, 0));  // a Wednesday
    const vb::Date a = vb::MakeDate(2025, 5, 6), b = vb::MakeDate(2025, 6, 7);
    const auto range = [&](int option) {
        const auto [start, end] = rules::DateRangeOfOption(option, a, b);
        return vb::ToIsoDateTime(start) + ".." + vb::ToIsoDateTime(end);
    };
    EXPECT_EQ(range(0), "0100-01-01 00:00:00..0100-01-01 00:00:00");
    // Only option 1 uses the two dates passed in, and it returns them as given; options 2 to 8
    // extend the end to 23:59:59.
    EXPECT_EQ(range(1), "2025-05-06 00:00:00..2025-06-07 00:00:00");
    EXPECT_EQ(range(2), "2026-03-11 00:00:00..2026-03-11 23:59:59");
    EXPECT_EQ(range(3), "2026-03-10 00:00:00..2026-03-11 23:59:59");
    EXPECT_EQ(range(4), "2026-03-08 00:00:00..2026-03-14 23:59:59");
    // Weeks run Sunday to Saturday: Wednesday 11 March lies in 8 to 14 March, and option 7 gives
    // the week before, 1 to 7 March.
    EXPECT_EQ(range(5), "2026-03-01 00:00:00..2026-03-31 23:59:59");
    EXPECT_EQ(range(6), "2026-03-10 00:00:00..2026-03-10 23:59:59");
    EXPECT_EQ(range(7), "2026-03-01 00:00:00..2026-03-07 23:59:59");
    EXPECT_EQ(range(8), "2026-02-01 00:00:00..2026-02-28 23:59:59");
    EXPECT_EQ(rules::EndDateOptions().size(), 9u);
    // The two lists differ in one letter here, so an option text must be looked up in the list it
    // came from.
    EXPECT_EQ(rules::DateLoadedOptions()[3], "Previous Day to Current Days");
    EXPECT_EQ(rules::EndDateOptions()[3], "Previous Day to Current Day");

    const auto month = [](vb::Date today) {
        const auto [first, last] = rules::PreviousMonth(today);
        return vb::ToIsoDate(first) + ".." + vb::ToIsoDate(last);
    };
    // The 31st has no counterpart in February, so going back a month must not carry the day over.
    EXPECT_EQ(month(vb::MakeDate(2026, 3, 31)), "2026-02-01..2026-02-28");
    EXPECT_EQ(month(vb::MakeDate(2026, 1, 1)), "2025-12-01..2025-12-31");
}

TEST(LoadTrackingRemembered, TheTenValuesRoundTrip) {
    rules::RememberedFilters filters;
    filters.loadTypes = {true, false, true, false};
    filters.sourceLocation = "...FOLDER";
    filters.endDateOption = "Use Specific Dates";
    filters.endDateStart = vb::MakeDate(2026, 2, 1);
    filters.endDateEnd = vb::MakeDate(2026, 2, 28);
    filters.dateLoadedOption = "Previous Day to Current Days";
    filters.dateLoadedStart = vb::MakeDate(2025, 12, 1);
    filters.dateLoadedEnd = vb::MakeDate(2025, 12, 31);
    filters.showDeleted = true;
    filters.copyFormat = "ReportNarrow";
    const auto values = rules::EncodeRemembered(filters);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"FilterLoadTypes", "SI"},
        {"FilterSourceFileLocation", "...FOLDER"},
        {"FilterEndDateOption", "Use Specific Dates"},
        {"FilterEndDateStart", "20260201"},
        {"FilterEndDateEnd", "20260228"},
        {"FilterDateLoadedOption", "Previous Day to Current Days"},
        {"FilterDateLoadedStart", "20251201"},
        {"FilterDateLoadedEnd", "20251231"},
        {"FilterShowDeletedLoads", "Y"},
        {"ClipboardCopyFormat", "ReportNarrow"}};
    EXPECT_EQ(values, expected);

    std::map<std::string, std::string> stored(values.begin(), values.end());
    // Reads `stored` by reference, so later edits to the map reach the next decode; a name that is
    // absent reads as empty text.
    const auto get = [&stored](const std::string& name) { return stored[name]; };
    const std::optional<rules::RememberedFilters> back = rules::DecodeRemembered(get);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->loadTypes, filters.loadTypes);
    EXPECT_EQ(back->sourceLocation, "...FOLDER");
    EXPECT_EQ(back->endDateStart, filters.endDateStart);
    EXPECT_EQ(back->endDateEnd, filters.endDateEnd);
    // Both dates were written, but the option here is "Previous Day to Current Days", so decoding
    // leaves them unset.
    EXPECT_TRUE(back->dateLoadedStart.IsNoDate()) << "read only for Use Specific Dates";
    EXPECT_EQ(back->dateLoadedOption, "Previous Day to Current Days");
    EXPECT_TRUE(back->showDeleted);

    stored["FilterShowDeletedLoads"] = "y";
    stored["FilterLoadTypes"] = "";
    // This text also has eight characters, so length alone would not reject it. A bad date becomes
    // NoDate and the rest is still restored.
    stored["FilterEndDateStart"] = "2026-2-1";
    EXPECT_FALSE(rules::DecodeRemembered(get)->showDeleted) << "only \"Y\" checks the box";
    EXPECT_EQ(rules::DecodeRemembered(get)->loadTypes, (std::array<bool, 4>{true, true, true, true}));
    EXPECT_TRUE(rules::DecodeRemembered(get)->endDateStart.IsNoDate());
    // An empty value here means nothing was remembered, so the whole decode gives no result
    // although other names still hold values.
    stored["FilterShowDeletedLoads"] = "";
    EXPECT_FALSE(rules::DecodeRemembered(get).has_value()) << "nothing is restored";
}

TEST(LoadTrackingRemembered, LoadTypeLettersAndDates) {
    EXPECT_EQ(rules::LoadTypesText({true, true, true, true}), "SDIR");
    EXPECT_EQ(rules::LoadTypesText({false, true, false, true}), "DR");
    EXPECT_EQ(rules::LoadTypesFromText("si"), (std::array<bool, 4>{true, false, true, false}));
    EXPECT_EQ(rules::LoadTypesFromText("r"), (std::array<bool, 4>{false, false, false, true}));
    // Unknown letters select nothing, unlike the empty text above, which selects all four types.
    EXPECT_EQ(rules::LoadTypesFromText("x"), (std::array<bool, 4>{false, false, false, false}));
    EXPECT_EQ(rules::DateValueText(vb::MakeDate(2026, 3, 5, 13, 0, 0)), "20260305");
    EXPECT_EQ(rules::DateFromValueText("20260305"), vb::MakeDate(2026, 3, 5));
    // Only the shape of eight digits is checked, not the calendar: month 13 of 2026 becomes
    // January 2027.
    EXPECT_EQ(rules::DateFromValueText("20261301"), vb::MakeDate(2027, 1, 1)) << "rolls over";
    for (const char* bad : {"", "2026030", "2026-3-5", "abcdefgh"})
        EXPECT_FALSE(rules::DateFromValueText(bad).has_value()) << bad;
}

}  // namespace
}  // namespace tavo

/*
 * Fills the TAVOLoadTracking table through the fixture's connection, calls the registry's list
 * queries on that same connection and compares the answers as text. The filtered list comes back
 * as a two-dimensional array addressed by column and then row, the value lists as one-dimensional
 * arrays; both count from 1. The helpers turn these arrays into strings, checking each array's
 * bounds against the returned count on the way. The registry works only after it has been lent a
 * connection, which SetUp does before each test.
 */
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UsageFixture.h"
#include "host/Host.h"
#include "usage/CTableLoadTracking.h"
#include "vb/OleDate.h"

namespace tavo {
namespace {

using Ids = std::vector<std::string>;

/// The load list's filters, order, cells and value lists on a small registry.
class LoadList : public test::UsageTest {
  protected:
    // A skip in the base SetUp leaves only that function, not this one. Without the check the
    // registry would be lent references that a skipped fixture may never have set up.
    void SetUp() override {
        test::UsageTest::SetUp();
        if (IsSkipped()) return;
        registry.SetAdoConnectionRef(conn);
        registry.SetConfigSettingsRef(settings.get());
    }

    /// A completed load; `deleted` empty for a live one.
    void Load(int id, int group, const std::string& type, const std::string& file,
              const std::string& loaded, const std::string& start, const std::string& end,
              const std::string& system, const std::string& feed, int total,
              const std::string& deleted = "") {
        // The texts go into the SQL unescaped, so none may hold a quote. `start` and `end` are
        // plain days that get midnight appended, while `loaded` and `deleted` bring their own
        // time. An empty `deleted` is written as NULL, not as an empty text.
        conn->Execute(
            "INSERT INTO TAVOLoadTracking (LoadTrackingUID, LoadGroupUID, FileType, FileName, "
            "DateLoaded, StartDate, EndDate, SourceSystem, SourceFeed, TotalRecsLoaded, "
            "DateDeleted) VALUES (" +
            std::to_string(id) + "," + std::to_string(group) + ",'" + type + "','" + file + "','" +
            loaded + "','" + start + " 00:00:00','" + end + " 00:00:00','" + system + "','" + feed +
            "'," + std::to_string(total) + "," + (deleted.empty() ? "NULL" : "'" + deleted + "'") +
            ")");
    }

    /// Loads 1 to 3 live, 4 deleted, 5 only registered, 6 of a type no flag chooses.
    void Fill() {
        // Loads 1 and 2 share group, system and folder name, the latter in different case and with
        // different path separators. They differ in type, feed and dates, so a case can tell them
        // apart.
        Load(1, 1, "Detail", "C:\\data\\feedA\\d1.txt", "2026-02-03 04:05:06", "2026-01-01",
             "2026-01-31", "SYS1", "FEED1", 10);
        Load(2, 1, "Summary", "/srv/Loads/FeedA/s.txt", "2026-02-03 23:59:59", "2026-02-01",
             "2026-02-28", "SYS1", "FEED2", 20);
        // Loaded one second after load 2 but on the next day, which puts it just outside a range
        // that covers 3 February alone.
        Load(3, 2, "ResUtil", "/srv/other/r.txt", "2026-02-04 00:00:00", "2026-03-01", "2026-03-31",
             "SYS2", "FEED1", 30);
        // Loaded one second before 3 February begins, deleted, and with a file name that has no
        // folder at all.
        Load(4, 2, "Ident", "i.txt", "2026-02-02 23:59:59", "2026-01-15", "2026-01-20", "SYS3",
             "FEED1", 40, "2026-03-01 10:00:00");
        // Every column not named here stays NULL. No filter in these tests may bring this row up.
        conn->Execute("INSERT INTO TAVOLoadTracking (LoadTrackingUID, LoadGroupUID) VALUES (5, 3)");
        Load(6, 3, "Client", "/srv/c/c.txt", "2026-02-03 10:00:00", "2026-02-03", "2026-02-03",
             "SYS1", "FEED1", 1);
    }

    // The defaults choose all four types, set no date bound, hide deleted loads and ask for no
    // sort key. A case therefore needs to state only what it changes. NoDate means that a bound is
    // not given.
    struct Filter {
        std::string system, feed, location;
        bool summary = true, detail = true, ident = true, resource = true;
        vb::Date loadedFrom = vb::Date::NoDate(), loadedTo = vb::Date::NoDate();
        vb::Date endFrom = vb::Date::NoDate(), endTo = vb::Date::NoDate();
        bool deleted = false;
        std::string sort;
    };

    /// The listed rows, each as its 13 cells joined by "|".
    std::vector<std::string> List(const Filter& f) {
        // The count starts at -1, so a call that leaves it alone fails the comparison with the
        // array's upper bound below.
        vb::Variant list;
        long count = -1;
        EXPECT_TRUE(registry.GetFilteredLoadList(
            f.system, f.feed, f.location, f.summary, f.detail, f.ident, f.resource, f.loadedFrom,
            f.loadedTo, f.endFrom, f.endTo, f.deleted, f.sort, list, count))
            << registry.LastErrorMessage();
        std::vector<std::string> rows;
        const vb::VariantArray& cells = list.Array();
        EXPECT_EQ(cells.UBound(2), count) << "the array is cut to the count";
        for (long r = 1; r <= count; ++r) {
            std::string row;
            // Separators stand between cells only, so an empty cell shows up as two of them in a
            // row.
            for (long c = 1; c <= 13; ++c) row += (c > 1 ? "|" : "") + vb::CStr(cells.At(c, r));
            rows.push_back(row);
        }
        return rows;
    }
    // The id is the first cell, so the text before the first separator is enough to check which
    // loads are listed and in what order.
    Ids ListIds(const Filter& f) {
        Ids ids;
        for (const std::string& row : List(f)) ids.push_back(row.substr(0, row.find('|')));
        return ids;
    }
    // The two overloads take the two shapes of value list call, without and with the choice to
    // include deleted loads. The type of the member pointer decides which one is used.
    std::vector<std::string> Values(bool (CTableLoadTracking::*member)(vb::Variant&, long&)) {
        vb::Variant list;
        long count = -1;
        EXPECT_TRUE((registry.*member)(list, count)) << registry.LastErrorMessage();
        return Texts(list, count);
    }
    std::vector<std::string> Values(bool (CTableLoadTracking::*member)(vb::Variant&, long&, bool),
                                    bool deleted) {
        vb::Variant list;
        long count = -1;
        EXPECT_TRUE((registry.*member)(list, count, deleted)) << registry.LastErrorMessage();
        return Texts(list, count);
    }
    // The shape is checked before the values are read: one dimension, counted from 1, with exactly
    // `count` elements. For an empty list that means an upper bound of 0, and the loop does not
    // run.
    static std::vector<std::string> Texts(const vb::Variant& list, long count) {
        const vb::VariantArray& values = list.Array();
        EXPECT_EQ(values.Dimensions(), 1);
        EXPECT_EQ(values.LBound(1), 1);
        EXPECT_EQ(values.UBound(1), count);
        std::vector<std::string> texts;
        for (long i = 1; i <= count; ++i) texts.push_back(vb::CStr(values.At(i)));
        return texts;
    }

    // GoogleTest builds a new fixture object for each test, so no references or error text carry
    // over from one test to the next.
    CTableLoadTracking registry;
};

// All cases read the same six rows and change none of them, so their order does not matter. The
// ids are compared as a sequence, which makes each case a check of the sort order too.
TEST_P(LoadList, FiltersChooseTheCompletedLoads) {
    Fill();
    struct Case {
        const char* name;
        Filter filter;
        Ids ids;
    };
    // Applies one change to a default Filter, so that a case shows only what differs from the
    // plain list.
    const auto with = [](auto change) {
        Filter f;
        change(f);
        return f;
    };
    // The bounds of a range are not treated alike. The lone upper bound of 1 February lies before
    // every load and yet removes none, while the lone end date bound of 1 February drops load 1,
    // which ends on 31 January. The key with a leading space would give 3, 2, 1 if it were
    // understood; 3, 1, 2 shows the default order.
    const std::vector<Case> cases = {
        {"all types, default order: group descending, then id", Filter{}, {"3", "1", "2"}},
        {"deleted shown",
         with([](Filter& f) {
             // Sorting by id makes the added load 4 easy to see. The default order would list its
             // group first and give 3, 4, 1, 2.
             f.deleted = true;
             f.sort = "LoadTrackingID+";
         }),
         {"1", "2", "3", "4"}},
        {"no type chosen",
         with([](Filter& f) { f.summary = f.detail = f.ident = f.resource = false; }),
         {}},
        {"detail and resource only",
         with([](Filter& f) { f.summary = f.ident = false; }),
         {"3", "1"}},
        {"system trimmed", with([](Filter& f) { f.system = " SYS1 "; }), {"1", "2"}},
        {"system compared exactly", with([](Filter& f) { f.system = "SYS"; }), {}},
        {"feed", with([](Filter& f) { f.feed = "FEED1"; }), {"3", "1"}},
        {"folder in another case", with([](Filter& f) { f.location = " feeda "; }), {"1", "2"}},
        {"folder ending", with([](Filter& f) { f.location = "...eda"; }), {"1", "2"}},
        {"folder ending, one match", with([](Filter& f) { f.location = "...HER"; }), {"3"}},
        {"a folder ending is no folder start", with([](Filter& f) { f.location = "...oth"; }), {}},
        {"three dots alone filter nothing",
         with([](Filter& f) { f.location = "..."; }),
         {"3", "1", "2"}},
        {"a bare file name is its own folder",
         with([](Filter& f) {
             // Load 4 is stored as "i.txt", so the match ignores case here as well. It is deleted,
             // hence the second setting.
             f.location = "I.TXT";
             f.deleted = true;
         }),
         {"4"}},
        {"one loaded day, from 00:00:00 to 23:59:59, the times given ignored",
         with([](Filter& f) {
             // Taken literally, noon to 8:00 would be an empty range. Only the day counts, so
             // loads 1 (04:05:06) and 2 (23:59:59) are in. Load 4, one second too early, stays out
             // although deleted loads are shown, and load 3 is one second too late.
             f.loadedFrom = vb::MakeDate(2026, 2, 3, 12, 0, 0);
             f.loadedTo = vb::MakeDate(2026, 2, 3, 8, 0, 0);
             f.deleted = true;
         }),
         {"1", "2"}},
        {"loaded from a day with no end: an open range",
         with([](Filter& f) { f.loadedFrom = vb::MakeDate(2026, 2, 3); }),
         {"3", "1", "2"}},
        {"loaded up to a day with no start: no range",
         with([](Filter& f) { f.loadedTo = vb::MakeDate(2026, 2, 1); }),
         {"3", "1", "2"}},
        {"end dates within a range",
         with([](Filter& f) {
             // Both bounds belong to the range: load 2 ends exactly on the first and load 3
             // exactly on the last.
             f.endFrom = vb::MakeDate(2026, 2, 28);
             f.endTo = vb::MakeDate(2026, 3, 31);
         }),
         {"3", "2"}},
        {"end dates from a day with no end",
         with([](Filter& f) { f.endFrom = vb::MakeDate(2026, 2, 1); }),
         {"3", "2"}},
        {"all filters together",
         with([](Filter& f) {
             // The conditions are joined with "and". Load 1 matches the system, folder and loaded
             // day but fails on the feed and on its end date; load 3 already fails on the system.
             f.system = "SYS1";
             f.feed = "FEED2";
             f.location = "...A";
             f.loadedFrom = f.loadedTo = vb::MakeDate(2026, 2, 3);
             f.endFrom = vb::MakeDate(2026, 2, 1);
         }),
         {"2"}},
        {"start date descending, then group",
         with([](Filter& f) { f.sort = "StartDate-,LoadGroupId+"; }),
         {"3", "2", "1"}},
        {"date loaded ascending, then group",
         with([](Filter& f) { f.sort = "DateTimeLoaded+,LoadGroupId+"; }),
         {"1", "2", "3"}},
        {"a key with a leading space adds nothing: the default order",
         with([](Filter& f) { f.sort = " StartDate-"; }),
         {"3", "1", "2"}},
        {"total records descending",
         with([](Filter& f) { f.sort = "TotalRecords-"; }),
         {"3", "2", "1"}},
    };
    // EXPECT rather than ASSERT, so one failing case does not hide the results of those after it.
    for (const Case& c : cases) EXPECT_EQ(ListIds(c.filter), c.ids) << c.name;
}

TEST_P(LoadList, CellsShowEveryFactInTheUsersForm) {
    Fill();
    // The doubled quote is SQL's way to write one quote, so the stored location is /arch/o'b.zip.
    conn->Execute(
        "UPDATE TAVOLoadTracking SET DateArchived='2026-04-01 00:00:00', "
        "ArchiveLocation='/arch/o''b.zip' WHERE LoadTrackingUID=3");
    // With deleted loads shown and the ids ascending, rows[n] is load n + 1.
    Filter all;
    all.deleted = true;
    all.sort = "LoadTrackingID+";
    const std::vector<std::string> rows = List(all);
    ASSERT_EQ(rows.size(), 4u);
    // An unset date is not an empty cell but the text of NoDate in the current locale. That is why
    // it is computed here and spelled out as 01.01.0100 in the German case below.
    const std::string none = vb::CStr(vb::Variant(vb::Date::NoDate()));
    // The cells are id, type, system, feed, loaded, deleted, start, end, total, folder, archived,
    // archive location and group. The folder is the last one in the path, in its stored case.
    EXPECT_EQ(rows[0], "1|Detail|SYS1|FEED1|2/3/2026 4:05:06 AM|" + none +
                           "|1/1/2026|1/31/2026|10|feedA|" + none + "||1");
    // Load 3 was loaded at exactly midnight, and a time of midnight is not written, so the cell
    // shows the day alone.
    EXPECT_EQ(rows[2], "3|ResUtil|SYS2|FEED1|2/4/2026|" + none +
                           "|3/1/2026|3/31/2026|30|other|4/1/2026|/arch/o'b.zip|2");
    EXPECT_EQ(rows[3],
              "4|Ident|SYS3|FEED1|2/2/2026 11:59:59 PM|3/1/2026 10:00:00 AM|1/15/2026|"
              "1/20/2026|40|i.txt|" +
                  none + "||2");

    // The same rows are read again with other settings to show that the date cells follow the
    // user's locale and not a fixed format.
    vb::RegionalSettings german;
    german.decimalSeparator = ',';
    german.groupSeparator = '.';
    german.shortDateFormat = "dd.MM.yyyy";
    german.timeFormat = "HH:mm:ss";
    host::SetLocale(std::make_shared<host::FixedLocale>(german));
    EXPECT_EQ(List(all)[1],
              "2|Summary|SYS1|FEED2|03.02.2026 23:59:59|01.01.0100|01.02.2026|"
              "28.02.2026|20|FeedA|01.01.0100||1");
    // The locale is set outside the fixture, so it has to be put back here. The check above is an
    // EXPECT and lets the test reach this line even when it fails.
    host::SetLocale(nullptr);
}

// The two archive columns are optional: the list still succeeds without them and fills their cells
// as for a load that was never archived.
TEST_P(LoadList, WithoutArchiveColumnsTheirCellsAreEmpty) {
    Fill();
    conn->Execute("ALTER TABLE TAVOLoadTracking DROP COLUMN DateArchived");
    conn->Execute("ALTER TABLE TAVOLoadTracking DROP COLUMN ArchiveLocation");
    // An unset date followed by an empty cell can only be the archive pair. The deleted cell may
    // hold the same date text, but the start date follows it.
    const std::string none = vb::CStr(vb::Variant(vb::Date::NoDate()));
    for (const std::string& row : List(Filter{}))
        EXPECT_NE(row.find("|" + none + "||"), std::string::npos) << row;

    conn->Execute("ALTER TABLE TAVOLoadTracking DROP COLUMN SourceFeed");
    vb::Variant list;
    long count = -1;
    EXPECT_FALSE(registry.GetFilteredLoadList(
        "", "", "", true, true, true, true, vb::Date::NoDate(), vb::Date::NoDate(),
        vb::Date::NoDate(), vb::Date::NoDate(), false, "", list, count))
        << "any other missing column fails the call";
    // rfind with position 0 can match only at the very start, so this tests for the prefix "Err#".
    EXPECT_EQ(registry.LastErrorMessage().rfind("Err#", 0), 0u) << registry.LastErrorMessage();
    EXPECT_EQ(count, 0);
}

// Runs once with 256 rows and once with 300, as the array must end exactly at the last row in
// both. The comparison of its upper bound with the count is made inside List.
TEST_P(LoadList, TheArrayIsCutToTheRowCount) {
    for (const int rows : {256, 300}) {
        conn->Execute("DELETE FROM TAVOLoadTracking");
        std::string sql =
            "INSERT INTO TAVOLoadTracking (LoadTrackingUID, LoadGroupUID, FileType, FileName, "
            "SourceSystem) VALUES ";
        // Row 1 differs from the others only in its NULL SourceSystem, which makes it count as
        // registered but not completed. One more row than expected is therefore written: for 256
        // the ids run from 1 to 257 and the list from 2 to 257.
        for (int id = 1; id <= rows + 1; ++id)
            sql += std::string(id > 1 ? "," : "") + "(" + std::to_string(id) + ",0,'Detail','/f/" +
                   std::to_string(id) + "'," + (id == 1 ? "NULL" : "'S'") + ")";
        conn->Execute(sql);
        Filter f;
        f.sort = "LoadTrackingID+";
        const Ids ids = ListIds(f);
        // An ASSERT, because front and back below need a list that is not empty.
        ASSERT_EQ(ids.size(), static_cast<std::size_t>(rows)) << "the registered row is left out";
        EXPECT_EQ(ids.front(), "2");
        EXPECT_EQ(ids.back(), std::to_string(rows + 1));
    }
}

TEST_P(LoadList, ManyMoreLoadsThanAReadBlockKeepTheirOrderAndCells) {
    // Loads 1 to 4,500, three to a group, every fourth deleted; the dates
    // change from row to row in runs of equal days.
    constexpr int kLoads = 4500;
    const auto two = [](int n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
    // Seven neighbouring ids share a day, and the result stays within 1 to 28, so it is valid in
    // February too. Id 13 gives 1 + 1 = 2, and id 196 is back at 1.
    const auto day = [](int id) { return 1 + (id / 7) % 28; };
    std::string sql;
    for (int id = 1; id <= kLoads; ++id) {
        sql += sql.empty() ? "INSERT INTO TAVOLoadTracking (LoadTrackingUID, LoadGroupUID, "
                             "FileType, FileName, DateLoaded, StartDate, EndDate, SourceSystem, "
                             "SourceFeed, TotalRecsLoaded, DateDeleted) VALUES "
                           : ",";
        sql += "(" + std::to_string(id) + "," + std::to_string(id / 3) + ",'Detail','/srv/F" +
               std::to_string(id % 5) + "/l.txt','2026-02-" + two(day(id)) + " " +
               two(id % 10) + ":00:00','2026-01-" + two(day(id)) + " 00:00:00','2026-03-01 " +
               "00:00:00','S','F'," + std::to_string(id) + "," +
               (id % 4 == 0 ? "'2026-04-01 00:00:00'" : "NULL") + ")";
        // The rows go out in batches of 500. The statement is sent only here, so kLoads has to
        // stay a multiple of 500 or the last rows would never be written.
        if (id % 500 == 0) {
            conn->Execute(sql);
            sql.clear();
        }
    }
    const std::string none = vb::CStr(vb::Variant(vb::Date::NoDate()));
    // Builds the expected row from the id alone, by the same formulas as the insert. Id 13 gives
    // day 2, hour 3, folder F3 and group 4. Ids that end in 0 were loaded at midnight, and CStr
    // drops that time just as the list does.
    const auto cells = [&](int id) {
        return std::to_string(id) + "|Detail|S|F|" +
               vb::CStr(vb::Variant(vb::MakeDate(2026, 2, day(id), id % 10, 0, 0))) + "|" + none +
               "|" + vb::CStr(vb::Variant(vb::MakeDate(2026, 1, day(id)))) + "|3/1/2026|" +
               std::to_string(id) + "|F" + std::to_string(id % 5) + "|" + none + "||" +
               std::to_string(id / 3);
    };
    std::vector<int> live;
    for (int id = 1; id <= kLoads; ++id)
        if (id % 4 != 0) live.push_back(id);

    // The default order: group descending, then id.
    std::vector<int> byGroup = live;
    // The sort is stable and `live` ascends, so ids stay ascending within a group. The result
    // starts with 4497, 4498, 4499 and goes on with 4494, 4495, since 4496 is deleted.
    std::stable_sort(byGroup.begin(), byGroup.end(),
                     [](int a, int b) { return a / 3 > b / 3; });
    std::vector<std::string> expected;
    for (int id : byGroup) expected.push_back(cells(id));
    EXPECT_EQ(List(Filter{}), expected);

    // A sort key of the user's, and a folder chosen, through both readers.
    Filter f;
    f.sort = "TotalRecords-";
    f.location = "f3";
    expected.clear();
    // Each total equals its id, so descending totals mean descending ids. The first match is 4498:
    // it is live and 4498 % 5 is 3.
    for (auto id = live.rbegin(); id != live.rend(); ++id)
        if (*id % 5 == 3) expected.push_back(cells(*id));
    EXPECT_EQ(List(f), expected);
    // Only the folder and the sort key are set. The result has to equal List(f), so the other
    // defaults of this struct must mean the same as those of Filter.
    CTableLoadTracking::LoadListFilter filter;
    filter.SourceFileLocation = f.location;
    filter.SortFieldsSpec = f.sort;
    std::vector<std::string> handed;
    long count = -1;
    EXPECT_TRUE(registry.ReadFilteredLoadList(
        filter,
        [&handed](CTableLoadTracking::LoadListCells& loadCells) {
            std::string row;
            // The separator is left out while the row is still empty. This works because the first
            // cell is the id, which is never empty.
            for (const std::string& cell : loadCells) row += (row.empty() ? "" : "|") + cell;
            handed.push_back(row);
        },
        count))
        << registry.LastErrorMessage();
    EXPECT_EQ(handed, expected);
    EXPECT_EQ(count, static_cast<long>(expected.size()));
}

TEST_P(LoadList, ValueListsOfferTheStoredChoices) {
    Fill();
    // Repeats the folder of loads 1 and 2 in capitals and ends its feed with a space. The lists
    // must merge the folder and trim the feed.
    Load(7, 4, "Bar", "C:\\DATA\\FEEDA\\x.txt", "2026-02-03 10:00:00", "2026-02-03", "2026-02-03",
         "SYS4", "FEED3 ", 1, "2026-03-02 00:00:00");
    Load(8, 4, "Foo", "/srv/Zeta/x.txt", "2026-02-05 10:00:00", "2026-02-03", "2026-02-03", "SYS1",
         "FEED1", 1);
    // Unknown comes first, ahead of the sorted names. Ident is listed although its only load is
    // deleted, so this list does not look at deletion.
    EXPECT_EQ(
        Values(&CTableLoadTracking::GetLoadTypeList),
        (std::vector<std::string>{"Unknown", "Client", "Detail", "Ident", "ResUtil", "Summary"}))
        << "\"Bar\" and \"Foo\" are both listed once as Unknown";
    EXPECT_EQ(Values(&CTableLoadTracking::GetSourceFeedList),
              (std::vector<std::string>{"FEED1", "FEED2", "FEED3"}));
    // SYS3 and SYS4 occur only on deleted loads and so appear only when those are asked for.
    EXPECT_EQ(Values(&CTableLoadTracking::GetSourceSystemList, false),
              (std::vector<std::string>{"SYS1", "SYS2"}));
    EXPECT_EQ(Values(&CTableLoadTracking::GetSourceSystemList, true),
              (std::vector<std::string>{"SYS1", "SYS2", "SYS3", "SYS4"}));
    EXPECT_EQ(Values(&CTableLoadTracking::GetSourceDateLoadedList),
              (std::vector<std::string>{"2/5/2026", "2/4/2026", "2/3/2026", "2/2/2026"}))
        << "each day once, newest first";
    // Folders are listed in capitals, which turns feedA, FeedA and FEEDA into one entry.
    EXPECT_EQ(Values(&CTableLoadTracking::GetSourceLocationList, false),
              (std::vector<std::string>{"C", "FEEDA", "OTHER", "ZETA"}));
    EXPECT_EQ(Values(&CTableLoadTracking::GetSourceLocationList, true),
              (std::vector<std::string>{"C", "FEEDA", "I.TXT", "OTHER", "ZETA"}));

    conn->Execute("DELETE FROM TAVOLoadTracking");
    EXPECT_TRUE(Values(&CTableLoadTracking::GetLoadTypeList).empty());
    EXPECT_TRUE(Values(&CTableLoadTracking::GetSourceLocationList, true).empty());
}

TEST_P(LoadList, DateRangeSpansTheLoads) {
    // Both dates start with a real value, so the checks below prove that an empty table resets
    // them to NoDate.
    vb::Date first = vb::MakeDate(2000, 1, 1);
    vb::Date last = first;
    ASSERT_TRUE(registry.GetLoadDateRange(first, last)) << registry.LastErrorMessage();
    EXPECT_TRUE(first.IsNoDate());
    EXPECT_TRUE(last.IsNoDate());

    Fill();
    ASSERT_TRUE(registry.GetLoadDateRange(first, last)) << registry.LastErrorMessage();
    // The earliest moment belongs to load 4, so deleted loads count towards the range.
    EXPECT_EQ(vb::ToIsoDateTime(first), "2026-02-02 23:59:59");
    EXPECT_EQ(vb::ToIsoDateTime(last), "2026-02-04 00:00:00");

    // Without the table the query fails. Unlike the empty table, a failure leaves the caller's
    // dates as they were.
    conn->Execute("DROP TABLE TAVOLoadTracking");
    vb::Date kept = vb::MakeDate(2001, 2, 3);
    vb::Date keptToo = kept;
    EXPECT_FALSE(registry.GetLoadDateRange(kept, keptToo));
    EXPECT_EQ(registry.LastErrorMessage().rfind("Err#", 0), 0u);
    EXPECT_EQ(kept, vb::MakeDate(2001, 2, 3));
    EXPECT_EQ(keptToo, vb::MakeDate(2001, 2, 3));
}

TEST_P(LoadList, AConnectionIsRequired) {
    CTableLoadTracking bare;
    // The stale text and the count of 7 must not survive a failed call: the caller gets an empty
    // array it can still ask for its bounds.
    vb::Variant list = vb::Variant(std::string("stale"));
    long count = 7;
    EXPECT_FALSE(bare.GetFilteredLoadList("", "", "", true, true, true, true, vb::Date::NoDate(),
                                          vb::Date::NoDate(), vb::Date::NoDate(),
                                          vb::Date::NoDate(), false, "", list, count));
    EXPECT_EQ(bare.LastErrorMessage(), "The ADO Connection reference has not been set.");
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list.Array().UBound(2), 0);
    count = 7;
    EXPECT_FALSE(bare.GetSourceLocationList(list, count, true));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list.Array().UBound(1), 0);

    // Without a lent configuration the dialect comes from the connection.
    Fill();
    bare.SetAdoConnectionRef(conn);
    vb::Variant rows;
    // The range covers 3 February alone, which holds loads 1 and 2.
    ASSERT_TRUE(bare.GetFilteredLoadList(
        "", "", "", true, true, true, true, vb::MakeDate(2026, 2, 3), vb::MakeDate(2026, 2, 3),
        vb::Date::NoDate(), vb::Date::NoDate(), false, "", rows, count))
        << bare.LastErrorMessage();
    EXPECT_EQ(count, 2);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(LoadList);

}  // namespace
}  // namespace tavo

/*
 * Turns load entries into the rows of the archive, purge and restore lists and compares keys,
 * cells, dates and column headers with fixed expectations. Entry makes loads that differ only in
 * id, group and type, Rows::Build lays them out for one tab, and Keys and Headers flatten the
 * result into strings so that one comparison covers content and order. Tests that check formatted
 * dates hold a ScopedScriptedHost while they build rows, since the text of a date depends on the
 * host's locale.
 */
#include "archive/CLoadArchiveListRows.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/Scripted.h"
#include "vb/OleDate.h"

namespace tavo {
namespace {

using Rows = CLoadArchiveListRows;

// The file name follows from the id, so load 42 comes from "/srv/feeds/FeedA/42.txt". The loaded
// time has single-digit parts, which lets the tests tell "4:05:06 AM" from "04:05:06".
CLoadArchiveEntry Entry(int32_t id, int32_t group, const std::string& type = "Detail") {
    CLoadArchiveEntry e;
    e.SetLoadTrackingUID(id);
    e.SetLoadGroupUID(group);
    e.SetFileType(type);
    e.SetFileName("/srv/feeds/FeedA/" + std::to_string(id) + ".txt");
    e.SetStartDate(vb::MakeDate(2026, 1, 1));
    e.SetEndDate(vb::MakeDate(2026, 1, 31));
    e.SetDateLoaded(vb::MakeDate(2026, 2, 2, 4, 5, 6));
    e.SetTotalRecsLoaded(1234);
    return e;
}

std::vector<std::string> Keys(const std::vector<Rows::Row>& rows) {
    std::vector<std::string> keys;
    for (const auto& row : rows) keys.push_back(row.key);
    return keys;
}

// Joins title, sort kind and alignment, as in "Total Records|LONG|R", so a change to any of the
// three or to the column order fails the comparison.
std::vector<std::string> Headers(ELoadArchiveTab tab) {
    std::vector<std::string> headers;
    for (const auto& column : Rows::Columns(tab))
        headers.push_back(column.header + "|" + column.sortKind +
                          (column.rightAligned ? "|R" : "|L"));
    return headers;
}

TEST(CLoadArchiveListRows, SeparatorsStandBeforeEachNewGroupAndEveryGroupZero) {
    const std::vector<CLoadArchiveEntry> entries{Entry(1, 5), Entry(2, 5), Entry(3, 7), Entry(4, 0),
                                                 Entry(5, 0)};
    // Groups run 5, 5, 7, 0, 0. Separators fall before indexes 2 (5 to 7), 3 (7 to 0) and 4 (0 to
    // 0, because zero never counts as a shared group), and each is keyed by the index of the entry
    // it precedes.
    const auto rows = Rows::Build(ELoadArchiveTab::Archive, entries);
    EXPECT_EQ(Keys(rows), (std::vector<std::string>{"LID#1", "LID#2", "G#2", "LID#3", "G#3",
                                                    "LID#4", "G#4", "LID#5"}));
    EXPECT_TRUE(rows[2].IsSeparator());
    EXPECT_TRUE(rows[2].cells.empty());
    // Row 3 is entry 2, as the separator takes up a row but no entry index.
    EXPECT_EQ(rows[3].tag, "2") << "the entry's index in the array";
    EXPECT_EQ(rows[3].loadKey, "LID#3");
    // A first row of group 0 has no separator before it.
    EXPECT_EQ(Keys(Rows::Build(ELoadArchiveTab::Archive, {Entry(8, 0), Entry(9, 0)})),
              (std::vector<std::string>{"LID#8", "G#1", "LID#9"}));
}

TEST(CLoadArchiveListRows, CellsOfTheArchiveList) {
    host::ScopedScriptedHost host;
    CLoadArchiveEntry e = Entry(42, 3, "ResUtil");
    const auto rows = Rows::Build(ELoadArchiveTab::Archive, {e});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].cells, (std::vector<std::string>{
                                 "42", "TAVOACCT Detail", "/srv/feeds/FeedA/42.txt",
                                 "1/1/2026", "1/31/2026", "1234", "2/2/2026 4:05:06 AM", "3"}));
    // The dates run parallel to the cells: column 3 has a serial to sort by, while the id in
    // column 0 has none.
    EXPECT_EQ(rows[0].dates[3], vb::MakeDate(2026, 1, 1).serial);
    EXPECT_FALSE(rows[0].dates[0]);
    EXPECT_EQ(
        Headers(ELoadArchiveTab::Archive),
        (std::vector<std::string>{"Load ID|LONG|L", "Load Type|STRING|L", "Source|STRING|L",
                                  "Start Date|DATE|R", "End Date|DATE|R", "Total Records|LONG|R",
                                  "Date and Time Loaded|DATE|R", "Load Group ID|LONG|R"}));
    // Matching is case-sensitive, and a type without a display name passes through unchanged.
    EXPECT_EQ(Rows::ShownLoadType("Detail"), "TAVOBILL Detail");
    EXPECT_EQ(Rows::ShownLoadType("Summary"), "Summary");
    EXPECT_EQ(Rows::ShownLoadType("detail"), "detail");
}

TEST(CLoadArchiveListRows, DatesFollowTheUsersRegionalSettings) {
    host::ScopedScriptedHost host;
    vb::RegionalSettings german;
    german.decimalSeparator = ',';
    german.groupSeparator = '.';
    german.shortDateFormat = "dd.MM.yyyy";
    german.timeFormat = "hh:nn:ss";
    host::SetLocale(std::make_shared<host::FixedLocale>(german));
    const auto rows = Rows::Build(ELoadArchiveTab::Archive, {Entry(1, 1)});
    // Must come before ASSERT_EQ, which leaves the test at once on failure and would skip the
    // reset.
    host::SetLocale(nullptr);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].cells[3], "01.01.2026");
    EXPECT_EQ(rows[0].cells[6], "02.02.2026 04:05:06");
}

TEST(CLoadArchiveListRows, ThePurgeListShowsTheArchiveDateOrNothing) {
    host::ScopedScriptedHost host;
    CLoadArchiveEntry archived = Entry(1, 1);
    archived.SetDateArchived(vb::MakeDate(2026, 3, 1, 10, 0, 0));
    const auto rows = Rows::Build(ELoadArchiveTab::Purge, {archived, Entry(2, 1)});
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(Headers(ELoadArchiveTab::Purge)[5], "Archive Date/Time|DATE|R");
    EXPECT_EQ(rows[0].cells[5], "3/1/2026 10:00:00 AM");
    EXPECT_EQ(rows[1].cells[5], "") << "a load never archived";
    EXPECT_FALSE(rows[1].dates[5]);
    // The missing date still takes up its cell, so the later columns stay aligned.
    EXPECT_EQ(rows[1].cells.size(), 9u);
}

TEST(CLoadArchiveListRows, TheRestoreListSkipsLoadsInTheDatabaseAndKeysByIndex) {
    CLoadArchiveEntry first = Entry(7, 2), again = Entry(7, 2), back = Entry(8, 3);
    first.SetArchiveLocation("TAVOArchive_20260101_20260131_1.zip");
    again.SetArchiveLocation("TAVOArchive_20260101_20260131_2.zip");
    back.SetExistsInDatabase(true);
    // The skipped entry still uses index 0, which is why the keys end in #1 and #2. Both rows are
    // load 7, so the index is what keeps their keys unique, while loadKey stays the same for both.
    const auto rows = Rows::Build(ELoadArchiveTab::Restore, {back, first, again});
    EXPECT_EQ(Keys(rows), (std::vector<std::string>{"LID#7#1", "LID#7#2"}))
        << "one row per archive, no separator for the skipped load";
    EXPECT_EQ(rows[1].loadKey, "LID#7");
    EXPECT_EQ(Headers(ELoadArchiveTab::Restore)[7], "Archive Location|STRING|L");
    EXPECT_EQ(rows[1].cells[7], "TAVOArchive_20260101_20260131_2.zip");
    EXPECT_EQ(Rows::FrameCaption(3), "[ Matching Loads - 3 ]");
    EXPECT_EQ(Rows::RestoreNoLoadsText(),
              "There are no loads to restore matching the specified filter.\r\n\r\nMake sure at "
              "least one load has been archived and purged, \r\nand then try again.");
}

}  // namespace
}  // namespace tavo

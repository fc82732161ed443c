/*
 * Checks how BuildLoadOrderBy turns comma-separated keys, each ending in + or -, into SQL sort
 * terms, and how SourceLocationOf takes a folder's name out of a path.
 */
#include "usage/MLoadListQuery.h"

#include <gtest/gtest.h>

namespace tavo {
namespace {

TEST(LoadOrderBy, KeysGiveTheirTermsInOrder) {
    EXPECT_EQ(BuildLoadOrderBy("StartDate-,LoadGroupId+", false), "StartDate DESC,LoadGroupUID ASC");
    EXPECT_EQ(BuildLoadOrderBy("DateTimeLoaded+,LoadGroupId+", false),
              "DateLoaded ASC,LoadGroupUID ASC");
    EXPECT_EQ(BuildLoadOrderBy("SourceLocation-, TotalRecords+,LoadType", false),
              "FileName DESC") << "a key with a space or without its sign adds nothing";
    // Letter case does not matter in keys, and the terms carry the column's own spelling.
    EXPECT_EQ(BuildLoadOrderBy("archivelocation+,DATETIMEARCHIVED-", true),
              "ArchiveLocation ASC,DateArchived DESC");
}

TEST(LoadOrderBy, NoKnownKeyFallsBackToTheDefaultOrder) {
    EXPECT_EQ(BuildLoadOrderBy("", false), "LoadGroupUID DESC,LoadTrackingUID ASC");
    EXPECT_EQ(BuildLoadOrderBy("", true), "DateDeleted ASC,LoadGroupUID DESC,LoadTrackingUID ASC");
    // The leading space makes a known key unknown, so no term is left and the default order
    // applies.
    EXPECT_EQ(BuildLoadOrderBy(" StartDate+,Nothing-", false),
              "LoadGroupUID DESC,LoadTrackingUID ASC");
    // Text of an unknown key is dropped, not copied into the SQL.
    EXPECT_EQ(BuildLoadOrderBy("LoadTrackingID;DROP+", true),
              "DateDeleted ASC,LoadGroupUID DESC,LoadTrackingUID ASC");
}

TEST(SourceLocation, IsTheFolderAboveTheFile) {
    EXPECT_EQ(SourceLocationOf("C:\\feeds\\march\\a.csv"), "march");
    EXPECT_EQ(SourceLocationOf("/var/feeds/april/b.csv"), "april");
    // For a file directly under a drive, the drive counts as the folder; a bare file name comes
    // back whole.
    EXPECT_EQ(SourceLocationOf("C:\\a.csv"), "C:");
    EXPECT_EQ(SourceLocationOf("a.csv"), "a.csv");
    EXPECT_EQ(SourceLocationOf(""), "");
}

}  // namespace
}  // namespace tavo

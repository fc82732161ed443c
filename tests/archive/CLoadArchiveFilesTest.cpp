#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../usage/UsageFixture.h"
#include "archive/CLoadArchiveEntry.h"
#include "archive/CLoadArchiveFileEntry.h"
#include "archive/CLoadArchiveMgrZip.h"
#include "archive/CZipArchiver.h"
#include "archive/MArchiveContents.h"
#include "testsupport/TempDir.h"
#include "vb/OleDate.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

CLoadArchiveEntry Load(int32_t id, const std::string& type, const std::string& file,
                       vb::Date end) {
    CLoadArchiveEntry e;
    e.SetLoadTrackingUID(id);
    e.SetFileType(type);
    e.SetFileName(file);
    e.SetStartDate(vb::DateAdd("d", -10, end));
    e.SetEndDate(end);
    return e;
}

/// Writes an archive holding `loads` in its contents file and a data member
/// for each id of `withData`.
void WriteArchive(const fs::path& folder, const std::string& name,
                  const std::vector<CLoadArchiveEntry>& loads, const std::vector<int32_t>& withData,
                  const std::string& contents = {}) {
    test::TempDir work;
    work.Write("Contents.xml", contents.empty() ? MArchiveContents::Write(loads) : contents);
    CZipArchiver zip;
    zip.SetZipFilename((folder / name).string());
    zip.SetFilesToProcess((work / "Contents.xml").string());
    for (int32_t id : withData) {
        const std::string file = std::to_string(id) + ".txt";
        work.Write(file, "row of " + file + "\r\n");
        zip.AddFilesToProcess((work / file).string());
    }
    work.Write("SSFormat_Detail.txt", "f\r\n");
    zip.AddFilesToProcess((work / "SSFormat_Detail.txt").string());
    ASSERT_EQ(zip.Zip(), 0);
}

TEST(LoadArchiveFileEntry, ParsesTheNameRule) {
    struct Case {
        std::string name;
        bool ok;
        int32_t sequence;
        vb::Date start, end;
    };
    const vb::Date none = vb::Date::NoDate();
    const std::vector<Case> cases = {
        {"TAVOArchive_20050101_20050131_12.zip", true, 12, vb::MakeDate(2005, 1, 1),
         vb::MakeDate(2005, 1, 31)},
        {"tavoarchive_20050101_20050131_3.ZIP", true, 3, vb::MakeDate(2005, 1, 1),
         vb::MakeDate(2005, 1, 31)},
        {"TAVOArchive_20050101_20050131_.zip", true, 1, vb::MakeDate(2005, 1, 1),
         vb::MakeDate(2005, 1, 31)},
        {"TAVOArchive_20050101_20050131_0.zip", true, 1, vb::MakeDate(2005, 1, 1),
         vb::MakeDate(2005, 1, 31)},
        {"TAVOArchive_20051301_20050132_2.zip", true, 2, vb::MakeDate(2006, 1, 1),
         vb::MakeDate(2005, 2, 1)},
        {"TAVOArchive_20050101_20050131_1_x.zip", false, 0, none, none},
        {"Archive_20050101_20050131_1.zip", false, 0, none, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CLoadArchiveFileEntry f;
        EXPECT_EQ(f.InitializeFromFilename("/a", c.name), c.ok);
        EXPECT_EQ(f.SequenceId(), c.sequence);
        EXPECT_EQ(f.StartDate(), c.start);
        EXPECT_EQ(f.EndDate(), c.end);
        EXPECT_EQ(f.FileName(), c.ok ? c.name : "");
        EXPECT_EQ(f.LastErrorMessage(), "");
    }
    CLoadArchiveFileEntry bad;
    EXPECT_FALSE(bad.InitializeFromFilename("/a", "TAVOArchive_2005xx01_20050131_1.zip"));
    EXPECT_NE(bad.LastErrorMessage().find("TAVOArchive_2005xx01_20050131_1.zip"), std::string::npos);
}

TEST(LoadArchiveFileEntry, ListsLoadsWithTheirDataAndExtractsThem) {
    test::TempDir folder;
    const vb::Date jan = vb::MakeDate(2005, 1, 31);
    WriteArchive(folder.path(), "TAVOArchive_20050101_20050131_1.zip",
                 {Load(5, "Detail", "/x/P1/a.txt", jan), Load(6, "Summary", "/x/P1/b.txt", jan),
                  Load(7, "detail", "/x/P1/c.txt", jan)},
                 {5, 7});
    CLoadArchiveFileEntry f;
    ASSERT_TRUE(f.InitializeFromFilename(folder.path().string(),
                                         "TAVOArchive_20050101_20050131_1.zip"));
    std::vector<CLoadArchiveEntry> entries;
    ASSERT_TRUE(f.ArchiveEntries(entries));
    ASSERT_EQ(entries.size(), 2u);  // load 6 has no data member
    EXPECT_EQ(entries[0].LoadTrackingUID(), 5);
    EXPECT_EQ(entries[1].LoadTrackingUID(), 7);
    EXPECT_EQ(f.ArchiveEntryCount(), 2);

    CLoadArchiveEntry found;
    EXPECT_TRUE(f.GetArchiveEntryByLoadTrackingUID(7, found));
    EXPECT_EQ(found.FileName(), "/x/P1/c.txt");
    EXPECT_FALSE(f.GetArchiveEntryByLoadTrackingUID(6, found));

    test::TempDir run;
    std::string format = "kept", data;
    ASSERT_TRUE(f.ExtractLoad(entries[1], run.path().string(), format, data)) << f.LastErrorMessage();
    EXPECT_EQ(format, "SSFormat_Detail.txt");
    EXPECT_EQ(data, "7.txt");
    EXPECT_EQ(test::ReadFile(run / "7.txt"), "row of 7.txt\r\n");
    EXPECT_TRUE(f.ExtractLoadRemove(entries[1], run.path().string()));
    EXPECT_TRUE(fs::is_empty(run.path()));

    // A load whose data member is missing: the zip component's text.
    CLoadArchiveEntry six = Load(6, "Summary", "b", jan);
    EXPECT_FALSE(f.ExtractLoad(six, run.path().string(), format, data));
    EXPECT_EQ(f.LastErrorMessage(),
              "Error #527: Some of the files to process were skipped (not processed) during the "
              "operation because of errors.\r\n");
}

TEST(LoadArchiveFileEntry, UnreadableContentsGiveNoEntriesOrAReason) {
    test::TempDir folder;
    WriteArchive(folder.path(), "TAVOArchive_20050101_20050131_1.zip", {}, {1}, "not xml at all");
    WriteArchive(folder.path(), "TAVOArchive_20050101_20050131_2.zip", {}, {1},
                 "<Loads><Load LoadTrackingUID=\"1\"/></Loads>");
    CLoadArchiveFileEntry f;
    std::vector<CLoadArchiveEntry> entries;
    ASSERT_TRUE(f.InitializeFromFilename(folder.path().string(), "TAVOArchive_20050101_20050131_1.zip"));
    EXPECT_TRUE(f.ArchiveEntries(entries));
    EXPECT_TRUE(entries.empty());
    ASSERT_TRUE(f.InitializeFromFilename(folder.path().string(), "TAVOArchive_20050101_20050131_2.zip"));
    EXPECT_FALSE(f.ArchiveEntries(entries));
    EXPECT_NE(f.LastErrorMessage().find("TAVOArchive_20050101_20050131_2.zip"), std::string::npos);
    EXPECT_NE(f.LastErrorMessage().find("ArchiveLocation"), std::string::npos);
    fs::resize_file(folder / "TAVOArchive_20050101_20050131_2.zip", 0);
    ASSERT_TRUE(f.InitializeFromFilename(folder.path().string(), "TAVOArchive_20050101_20050131_2.zip"));
    EXPECT_TRUE(f.ArchiveEntries(entries));
    EXPECT_TRUE(entries.empty());
}

class ArchiveFolder : public test::UsageTest {
  protected:
    void SetUp() override {
        test::UsageTest::SetUp();
        if (IsSkipped()) return;
        settings->SetArchivePath(folder.path().string());
        mgr.SetAdoConnectionRef(conn);
        mgr.SetConfigSettingsRef(settings.get());
        const vb::Date jan = vb::MakeDate(2005, 1, 31), feb = vb::MakeDate(2005, 2, 28);
        WriteArchive(folder.path(), "TAVOArchive_20050101_20050131_1.zip",
                     {Load(1, "Detail", "C:\\L\\Server01\\a.txt", jan),
                      Load(2, "Summary", "/l/01/b.txt", jan), Load(3, "Ident", "c.txt", jan)},
                     {1, 2, 3});
        WriteArchive(folder.path(), "tavoarchive_20050201_20050228_1.ZIP",
                     {Load(4, "ResUtil", "/l/server01x/d.txt", feb),
                      Load(5, "Client", "/l/Server01/e.txt", feb),
                      Load(2, "Summary", "/l/01/b.txt", jan)},
                     {4, 5, 2});
        folder.Write("TAVOArchive_20050301_20050331_1.zip.partial", "partial");
        folder.Write("TAVOArchive_20050301_20050331_1_extra.zip", "");
        folder.Write("Other.zip", "");
        conn->Execute(
            "INSERT INTO TAVOLoadTracking (LoadTrackingUID, LoadGroupUID) VALUES (1, 0)");
        conn->Execute(
            "INSERT INTO TAVOLoadTracking (LoadTrackingUID, LoadGroupUID, DateDeleted) VALUES "
            "(2, 0, '2006-01-01 00:00:00')");
    }
    std::vector<int32_t> Ids(const std::string& location, vb::Date start, vb::Date end,
                             bool s, bool d, bool i, bool r) {
        std::vector<CLoadArchiveEntry> list;
        EXPECT_TRUE(mgr.GetFilteredLoadList(location, start, end, s, d, i, r, list))
            << mgr.LastErrorMessage();
        std::vector<int32_t> ids;
        for (const auto& e : list) ids.push_back(e.LoadTrackingUID() * (e.ExistsInDatabase() ? -1 : 1));
        return ids;
    }
    test::TempDir folder;
    CLoadArchiveMgrZip mgr;
};

TEST_P(ArchiveFolder, ListsFiltersAndLocations) {
    std::vector<CLoadArchiveFileEntry> files;
    ASSERT_TRUE(mgr.GetArchiveFileList(files));
    ASSERT_EQ(files.size(), 3u);  // the partial file and Other.zip are not listed
    int parsed = 0;
    for (const auto& f : files) parsed += f.FileName().empty() ? 0 : 1;
    EXPECT_EQ(parsed, 2);

    const vb::Date none = vb::Date::NoDate();
    // All: load 1 is in the database (negative), load 2 is marked deleted.
    auto all = Ids("", none, none, true, true, true, true);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<int32_t>{-1, 2, 2, 3, 4, 5}));
    // "...01" matches Server01 and 01, not server01x.
    auto ends = Ids("...01", none, none, true, true, true, true);
    std::sort(ends.begin(), ends.end());
    EXPECT_EQ(ends, (std::vector<int32_t>{-1, 2, 2, 5}));
    EXPECT_EQ(Ids(" Server01 ", none, none, true, true, true, true).size(), 2u);
    // All four type flags False: only other types.
    EXPECT_EQ(Ids("", none, none, false, false, false, false), std::vector<int32_t>{5});
    EXPECT_EQ(Ids("", none, none, true, false, false, false), (std::vector<int32_t>{2, 5, 2}));
    // February only: the January archive is passed over whole; its load 2 in
    // the February archive ends in January.
    EXPECT_EQ(Ids("", vb::MakeDate(2005, 2, 1), vb::MakeDate(2005, 2, 28), true, true, true, true),
              (std::vector<int32_t>{4, 5}));

    std::vector<std::string> locations;
    ASSERT_TRUE(mgr.GetSourceLocationList(locations));
    EXPECT_EQ(locations, (std::vector<std::string>{"01", "c.txt", "Server01", "server01x"}));
}

TEST_P(ArchiveFolder, ABadlyNamedFileFailsTheLists) {
    folder.Write("TAVOArchive_2005AB01_20050131_9.zip", "");
    std::vector<CLoadArchiveFileEntry> files;
    EXPECT_FALSE(mgr.GetArchiveFileList(files));
    EXPECT_NE(mgr.LastErrorMessage().find("TAVOArchive_2005AB01_20050131_9.zip"), std::string::npos);
    std::vector<CLoadArchiveEntry> list;
    EXPECT_FALSE(mgr.GetFilteredLoadList("", vb::Date::NoDate(), vb::Date::NoDate(), true, true,
                                         true, true, list));
    std::vector<std::string> locations;
    EXPECT_FALSE(mgr.GetSourceLocationList(locations));
}

TEST_P(ArchiveFolder, AMissingFolderGivesEmptyLists) {
    settings->SetArchivePath((folder / "none").string());
    std::vector<CLoadArchiveEntry> list;
    EXPECT_TRUE(mgr.GetFilteredLoadList("", vb::Date::NoDate(), vb::Date::NoDate(), true, true,
                                        true, true, list));
    EXPECT_TRUE(list.empty());
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ArchiveFolder);

}  // namespace
}  // namespace tavo

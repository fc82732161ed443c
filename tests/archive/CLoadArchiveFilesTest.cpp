/*
 * Checks how archived loads are read back from zip files, first one archive at a time and then a
 * whole folder through the manager. The helpers build real zips in temporary folders, so the
 * parsing, listing and extraction under test work on actual bytes, and one helper patches a
 * finished zip to make its declared size wrong. The folder tests share a fixture that puts two
 * good archives, three decoy files and two registry rows in place before the manager is asked for
 * its lists. They compare load ids, source locations and the list of skipped archives.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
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

// The start date is derived as ten days before the end, so an end of 2005-01-31 gives 2005-01-21.
// The registry rows that the fixture inserts spell out these same dates, and must be changed along
// with this offset. Archive location and archive date stay unset here.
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
    // Given contents replace the generated ones only when they are not empty, so this helper
    // cannot build an archive without a contents file; the tests that need one zip it themselves.
    work.Write("Contents.xml", contents.empty() ? MArchiveContents::Write(loads) : contents);
    CZipArchiver zip;
    zip.SetZipFilename((folder / name).string());
    zip.SetFilesToProcess((work / "Contents.xml").string());
    for (int32_t id : withData) {
        const std::string file = std::to_string(id) + ".txt";
        work.Write(file, "row of " + file + "\r\n");
        zip.AddFilesToProcess((work / file).string());
    }
    // Only the Detail format file is added, whatever the types of the loads. Listing does not
    // depend on it, but extracting a load of another type from such an archive fails for want of
    // its format member.
    work.Write("SSFormat_Detail.txt", "f\r\n");
    zip.AddFilesToProcess((work / "SSFormat_Detail.txt").string());
    // A fatal assertion leaves only this helper, not the calling test, which then goes on with a
    // missing or incomplete archive and fails further down.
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
    // Prefix and extension match in either case. An absent sequence or 0 becomes 1. Dates out of
    // range roll over instead of failing: month 13 of 2005 gives 2006-01-01 and January 32 gives
    // 2005-02-01, so a start may even lie after its end. A further part after the sequence, or
    // another prefix, is no match.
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
        // No file of these names is created, so the result rests on the name alone.
        EXPECT_EQ(f.InitializeFromFilename("/a", c.name), c.ok);
        EXPECT_EQ(f.SequenceId(), c.sequence);
        EXPECT_EQ(f.StartDate(), c.start);
        EXPECT_EQ(f.EndDate(), c.end);
        // A name that does not fit the pattern leaves the file name empty and sets no message,
        // which lets a caller tell a foreign file from a faulty archive name.
        EXPECT_EQ(f.FileName(), c.ok ? c.name : "");
        EXPECT_EQ(f.LastErrorMessage(), "");
    }
    // Here the pattern fits but the date holds letters. Unlike a foreign name, this is an error,
    // and the message has to name the file.
    CLoadArchiveFileEntry bad;
    EXPECT_FALSE(bad.InitializeFromFilename("/a", "TAVOArchive_2005xx01_20050131_1.zip"));
    EXPECT_NE(bad.LastErrorMessage().find("TAVOArchive_2005xx01_20050131_1.zip"), std::string::npos);
}

TEST(LoadArchiveFileEntry, ListsLoadsWithTheirDataAndExtractsThem) {
    test::TempDir folder;
    const vb::Date jan = vb::MakeDate(2005, 1, 31);
    // Load 6 stands in the contents file but gets no data member, while load 7 has its type in
    // lower case to show that the type is matched without regard to case.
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
    // The format name starts with a value of its own so that the check below proves the extraction
    // replaced it.
    std::string format = "kept", data;
    ASSERT_TRUE(f.ExtractLoad(entries[1], run.path().string(), format, data)) << f.LastErrorMessage();
    EXPECT_EQ(format, "SSFormat_Detail.txt");
    EXPECT_EQ(data, "7.txt");
    EXPECT_EQ(test::ReadFile(run / "7.txt"), "row of 7.txt\r\n");
    // Removal has to take away both extracted files, the data and the format file; either one left
    // behind would make the folder non-empty.
    EXPECT_TRUE(f.ExtractLoadRemove(entries[1], run.path().string()));
    EXPECT_TRUE(fs::is_empty(run.path()));

    // A load whose data member is missing: the zip component's text.
    CLoadArchiveEntry six = Load(6, "Summary", "b", jan);
    // Both members are absent, and the message lists each on its own line, data file first. The
    // load need not come from the listed entries: its id and type are enough to work out the two
    // member names.
    EXPECT_FALSE(f.ExtractLoad(six, run.path().string(), format, data));
    EXPECT_EQ(f.LastErrorMessage(),
              "Error #527: Some of the files to process were skipped (not processed) during the "
              "operation because of errors.\r\n6.txt: The file was not found.\r\n"
              "SSFormat_Summary.txt: The file was not found.\r\n");
}

TEST(LoadArchiveFileEntry, AnArchiveWithoutReadableContentsIsAnErrorNamingIt) {
    test::TempDir folder;
    struct Case {
        const char* name;
        std::string contents;  // "" for an archive without a contents file
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"TAVOArchive_20050101_20050131_1.zip", "not xml at all", "it is not well-formed XML"},
        {"TAVOArchive_20050101_20050131_2.zip", "<Loads><Load LoadTrackingUID=\"1\"/></Loads>",
         "ArchiveLocation"},
        {"TAVOArchive_20050101_20050131_3.zip", "<Other/>", "it has no Loads element."},
        {"TAVOArchive_20050101_20050131_4.zip", "", "holds no contents file (Contents.xml)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The archive without contents is zipped directly, because the helper would fill in a
        // generated contents file for an empty string.
        if (c.contents.empty()) {
            test::TempDir work;
            CZipArchiver zip;
            zip.SetZipFilename((folder / c.name).string());
            zip.SetFilesToProcess(work.Write("1.txt", "row\r\n").string());
            ASSERT_EQ(zip.Zip(), 0);
        } else {
            WriteArchive(folder.path(), c.name, {}, {1}, c.contents);
        }
        CLoadArchiveFileEntry f;
        // The list starts with one entry, so finding it empty afterwards proves that a failed read
        // clears what the caller passed in.
        std::vector<CLoadArchiveEntry> entries = {CLoadArchiveEntry()};
        ASSERT_TRUE(f.InitializeFromFilename(folder.path().string(), c.name));
        EXPECT_FALSE(f.ArchiveEntries(entries));
        EXPECT_TRUE(entries.empty());
        EXPECT_NE(f.LastErrorMessage().find(std::string("'") + c.name + "'"), std::string::npos)
            << f.LastErrorMessage();
        EXPECT_NE(f.LastErrorMessage().find(c.reason), std::string::npos) << f.LastErrorMessage();
    }
    // A file that is no zip at all.
    fs::resize_file(folder / "TAVOArchive_20050101_20050131_2.zip", 0);
    CLoadArchiveFileEntry f;
    std::vector<CLoadArchiveEntry> entries;
    ASSERT_TRUE(f.InitializeFromFilename(folder.path().string(), "TAVOArchive_20050101_20050131_2.zip"));
    EXPECT_FALSE(f.ArchiveEntries(entries));
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // check. The error number and the text after it are left open.
    EXPECT_EQ(f.LastErrorMessage().rfind(
                  "The archive 'TAVOArchive_20050101_20050131_2.zip' cannot be read: Error #", 0),
              0u)
        << f.LastErrorMessage();
}

TEST(LoadArchiveFileEntry, AContentsFileBeyondTheLimitIsRefused) {
    test::TempDir folder;
    // A few kilobytes of archive whose contents file inflates past the limit.
    std::string huge = "<Loads>";
    // The spaces alone fill the limit exactly, and the two tags add 7 and 8 bytes, so the contents
    // exceed it by 15. The text is still well-formed XML, which leaves its size as the only reason
    // to refuse it.
    huge.append(CLoadArchiveFileEntry::kMaxContentsBytes, ' ');
    huge += "</Loads>";
    {
        test::TempDir work;
        CZipArchiver zip;
        zip.SetZipFilename((folder / "TAVOArchive_20050101_20050131_1.zip").string());
        zip.SetCompressionMethod(ZipMethod::Deflate);
        zip.SetFilesToProcess(work.Write("Contents.xml", huge).string());
        ASSERT_EQ(zip.Zip(), 0);
    }
    // Shows that the archive on disk stays under 1 MiB, so a check of the zip's own size could not
    // catch this; the limit has to apply to the inflated contents.
    EXPECT_LT(fs::file_size(folder / "TAVOArchive_20050101_20050131_1.zip"), 1u << 20);
    CLoadArchiveFileEntry f;
    ASSERT_TRUE(f.InitializeFromFilename(folder.path().string(), "TAVOArchive_20050101_20050131_1.zip"));
    std::vector<CLoadArchiveEntry> entries;
    EXPECT_FALSE(f.ArchiveEntries(entries));
    EXPECT_EQ(f.LastErrorMessage(),
              "The archive 'TAVOArchive_20050101_20050131_1.zip' holds a contents file larger "
              "than 16 MB; it is not read.");
}

/// Sets the uncompressed size the archive declares for `member` (in its local
/// header and in the central directory) to `size`.
void DeclareSize(const fs::path& zipFile, const std::string& member, uint32_t size) {
    std::string bytes = test::ReadFile(zipFile);
    // Zip headers store numbers with the low byte first. The casts to unsigned char keep bytes
    // from 0x80 upwards from turning negative where char is signed.
    const auto u16 = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at]) |
                                        static_cast<unsigned char>(bytes[at + 1]) << 8);
    };
    // Writes the low byte first as well: a size of 100 becomes the bytes 64 00 00 00 in
    // hexadecimal.
    const auto put32 = [&](std::size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
    };
    int patched = 0;
    // The bound keeps 46 bytes, the fixed part of a central directory header, within the buffer at
    // each position. That also covers the 30 bytes of a local header, so the fixed-offset reads
    // stay in range and compare does not throw for a start beyond the end.
    for (std::size_t at = 0; at + 46 <= bytes.size(); ++at) {
        // A local header has the uncompressed size at offset 22, the name length at 26 and the
        // name at 30. Comparing the length too keeps a longer name that merely begins with the
        // member's name from matching.
        if (bytes.compare(at, 4, "PK\x03\x04") == 0 && bytes.compare(at + 30, member.size(), member) == 0 &&
            u16(at + 26) == member.size()) {
            put32(at + 22, size);
            ++patched;
        }
        // The central directory entry holds the same facts at other offsets: size at 24, name
        // length at 28, name at 46. Both copies must change, or the two headers would disagree.
        if (bytes.compare(at, 4, "PK\x01\x02") == 0 && bytes.compare(at + 46, member.size(), member) == 0 &&
            u16(at + 28) == member.size()) {
            put32(at + 24, size);
            ++patched;
        }
    }
    // Exactly one local header and one directory entry must have been patched. The scan also runs
    // over compressed data, so a chance match there would show up here as a third.
    ASSERT_EQ(patched, 2);
    // The temporary stream is closed at the end of this statement, so the patched bytes are in the
    // file before the caller opens it.
    std::ofstream(zipFile, std::ios::binary | std::ios::trunc) << bytes;
}

TEST(LoadArchiveFileEntry, AMemberIsNeverWrittenBeyondTheSizeItDeclares) {
    test::TempDir folder, run;
    const vb::Date jan = vb::MakeDate(2005, 1, 31);
    const std::string name = "TAVOArchive_20050101_20050131_1.zip";
    {
        test::TempDir work;
        CZipArchiver zip;
        zip.SetZipFilename((folder / name).string());
        zip.SetCompressionMethod(ZipMethod::Deflate);
        zip.SetFilesToProcess(
            work.Write("Contents.xml", MArchiveContents::Write({Load(7, "Detail", "/x/a.txt", jan)}))
                .string());
        // The member really holds 4 MiB, which deflate shrinks well; the header is then changed to
        // declare 100 bytes. Extraction must notice the surplus while inflating rather than rely
        // on the declared size.
        zip.AddFilesToProcess(work.Write("7.txt", std::string(4u << 20, 'a')).string());
        zip.AddFilesToProcess(work.Write("SSFormat_Detail.txt", "f\r\n").string());
        ASSERT_EQ(zip.Zip(), 0);
    }
    DeclareSize(folder / name, "7.txt", 100);
    CLoadArchiveFileEntry f;
    ASSERT_TRUE(f.InitializeFromFilename(folder.path().string(), name));
    std::string format, data;
    EXPECT_FALSE(f.ExtractLoad(Load(7, "Detail", "/x/a.txt", jan), run.path().string(), format, data));
    EXPECT_NE(f.LastErrorMessage().find(
                  "7.txt: The file holds more bytes than the archive declares for it.\r\n"),
              std::string::npos)
        << f.LastErrorMessage();
    // A refused member must leave no partial file that a later step could take for complete data.
    EXPECT_FALSE(fs::exists(run / "7.txt"));

    // A load of a type no format file reads fails with that reason.
    EXPECT_FALSE(f.ExtractLoad(Load(7, "Bogus", "/x/a.txt", jan), run.path().string(), format, data));
    EXPECT_EQ(f.LastErrorMessage(),
              "Unknown file type 'Bogus' of load #7: no format file reads its data.\r\n");
}

// Each test gets a fresh instance with its own folder and manager, so files a test adds do not
// reach the next one. The manager is declared after the folder and is therefore destroyed before
// the folder is.
class ArchiveFolder : public test::UsageTest {
  protected:
    void SetUp() override {
        test::UsageTest::SetUp();
        // A skip in the base set-up returns only from that function. Without this check the lines
        // below would go on to use a connection that may not have been set up.
        if (IsSkipped()) return;
        settings->SetArchivePath(folder.path().string());
        mgr.SetAdoConnectionRef(conn);
        mgr.SetConfigSettingsRef(settings.get());
        const vb::Date jan = vb::MakeDate(2005, 1, 31), feb = vb::MakeDate(2005, 2, 28);
        // The paths mix Windows and Unix separators, and load 3 has no directory at all, so that
        // the source locations have to be worked out for each form.
        WriteArchive(folder.path(), "TAVOArchive_20050101_20050131_1.zip",
                     {Load(1, "Detail", "C:\\L\\Server01\\a.txt", jan),
                      Load(2, "Summary", "/l/01/b.txt", jan), Load(3, "Ident", "c.txt", jan)},
                     {1, 2, 3});
        // The odd case of this name checks that the folder scan ignores case too. Load 2 is
        // repeated from the January archive to give the lists a duplicate to drop.
        WriteArchive(folder.path(), "tavoarchive_20050201_20050228_1.ZIP",
                     {Load(4, "ResUtil", "/l/server01x/d.txt", feb),
                      Load(5, "Client", "/l/Server01/e.txt", feb),
                      Load(2, "Summary", "/l/01/b.txt", jan)},
                     {4, 5, 2});
        // Of these three, only the one with the extra name part is picked up by the file list,
        // where it appears with an empty file name.
        folder.Write("TAVOArchive_20050301_20050331_1.zip.partial", "partial");
        folder.Write("TAVOArchive_20050301_20050331_1_extra.zip", "");
        folder.Write("Other.zip", "");
        // The registry rows of loads 1 (in the database) and 2 (purged) are
        // the loads the archives hold.
        conn->Execute(
            "INSERT INTO TAVOLoadTracking (LoadTrackingUID, LoadGroupUID, FileType, FileName, "
            "StartDate, EndDate, TotalRecsLoaded) VALUES (1, 0, 'Detail', 'C:\\L\\Server01\\a.txt', "
            "'2005-01-21 00:00:00', '2005-01-31 00:00:00', 0)");
        // With a deletion date the row remains as a record but load 2 no longer counts as present
        // in the database, so its id stays positive in the lists.
        conn->Execute(
            "INSERT INTO TAVOLoadTracking (LoadTrackingUID, LoadGroupUID, FileType, FileName, "
            "StartDate, EndDate, TotalRecsLoaded, DateDeleted) VALUES (2, 0, 'Summary', "
            "'/l/01/b.txt', '2005-01-21 00:00:00', '2005-01-31 00:00:00', 0, "
            "'2006-01-01 00:00:00')");
    }
    // Returns the ids in list order, negated for loads that are still in the database: load 1
    // becomes -1. A failed call is reported without stopping, since a fatal assertion cannot be
    // used in a function that returns a value.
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
    // The third file is the one with the extra name part: it is listed, but its name did not parse
    // and so is empty.
    int parsed = 0;
    for (const auto& f : files) parsed += f.FileName().empty() ? 0 : 1;
    EXPECT_EQ(parsed, 2);

    const vb::Date none = vb::Date::NoDate();
    // All: load 1 is in the database (negative), load 2 is marked deleted;
    // load 2, which both archives hold, is listed once.
    auto all = Ids("", none, none, true, true, true, true);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<int32_t>{-1, 2, 3, 4, 5}));
    EXPECT_TRUE(mgr.SkippedArchives().empty()) << ::testing::PrintToString(mgr.SkippedArchives());
    // "...01" matches Server01 and 01, not server01x.
    auto ends = Ids("...01", none, none, true, true, true, true);
    std::sort(ends.begin(), ends.end());
    EXPECT_EQ(ends, (std::vector<int32_t>{-1, 2, 5}));
    // The blanks around the location are trimmed, and without leading dots the whole name must
    // match: loads 1 and 5 qualify, while load 2 in 01 and load 4 in server01x do not.
    EXPECT_EQ(Ids(" Server01 ", none, none, true, true, true, true).size(), 2u);
    // All four type flags False: only other types.
    EXPECT_EQ(Ids("", none, none, false, false, false, false), std::vector<int32_t>{5});
    EXPECT_EQ(Ids("", none, none, true, false, false, false), (std::vector<int32_t>{2, 5}));
    // February only: the January archive is passed over whole; its load 2 in
    // the February archive ends in January.
    EXPECT_EQ(Ids("", vb::MakeDate(2005, 2, 1), vb::MakeDate(2005, 2, 28), true, true, true, true),
              (std::vector<int32_t>{4, 5}));

    std::vector<std::string> locations;
    ASSERT_TRUE(mgr.GetSourceLocationList(locations));
    // A location is the name of the directory directly above the file, or the file name itself
    // where there is no directory. Server01 comes from two loads but appears once, and the order
    // ignores case: by plain byte order it would stand before c.txt.
    EXPECT_EQ(locations, (std::vector<std::string>{"01", "c.txt", "Server01", "server01x"}));
}

// A matching name with a faulty date fails all three calls outright, unlike an archive with a good
// name and unreadable contents, which is passed over and reported.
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

// Archives whose contents cannot be read are passed over by both lists and
// named, each with its reason; the good archives stay listed.
TEST_P(ArchiveFolder, ADamagedArchiveHidesNoOtherAndIsNamed) {
    const std::string missing = "TAVOArchive_20050301_20050331_2.zip";
    const std::string unreadable = "TAVOArchive_20050301_20050331_3.zip";
    const std::string oversized = "TAVOArchive_20050301_20050331_4.zip";
    {
        test::TempDir work;
        CZipArchiver zip;
        zip.SetZipFilename((folder / missing).string());
        zip.SetFilesToProcess(work.Write("9.txt", "row\r\n").string());
        ASSERT_EQ(zip.Zip(), 0);
    }
    folder.Write(unreadable, "PK half a copy");
    {
        std::string huge = "<Loads>";
        huge.append(CLoadArchiveFileEntry::kMaxContentsBytes, ' ');
        huge += "</Loads>";
        test::TempDir work;
        CZipArchiver zip;
        zip.SetZipFilename((folder / oversized).string());
        zip.SetCompressionMethod(ZipMethod::Deflate);
        zip.SetFilesToProcess(work.Write("Contents.xml", huge).string());
        ASSERT_EQ(zip.Zip(), 0);
    }
    const vb::Date none = vb::Date::NoDate();
    auto all = Ids("", none, none, true, true, true, true);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<int32_t>{-1, 2, 3, 4, 5}));
    // Expects three skipped archives and each given text in exactly one of them. It reads the
    // manager's list anew on each call, so it checks whichever listing ran last.
    const auto named = [this](const std::vector<std::string>& reasons) {
        const std::vector<std::string>& skipped = mgr.SkippedArchives();
        EXPECT_EQ(skipped.size(), 3u) << ::testing::PrintToString(skipped);
        for (const std::string& reason : reasons)
            EXPECT_EQ(std::count_if(skipped.begin(), skipped.end(),
                                    [&](const std::string& s) {
                                        return s.find(reason) != std::string::npos;
                                    }),
                      1)
                << reason << " in " << ::testing::PrintToString(skipped);
    };
    // The reason for the half-copied file is not pinned down; only its name is checked.
    named({"'" + missing + "'", "'" + unreadable + "'", "'" + oversized + "'",
           "holds no contents file (Contents.xml).", "larger than 16 MB"});

    std::vector<std::string> locations;
    ASSERT_TRUE(mgr.GetSourceLocationList(locations)) << mgr.LastErrorMessage();
    EXPECT_EQ(locations, (std::vector<std::string>{"01", "c.txt", "Server01", "server01x"}));
    // Still three entries after a second listing, so each call starts its list of skipped archives
    // afresh instead of adding to the previous one.
    named({"'" + missing + "'", "'" + unreadable + "'", "'" + oversized + "'"});
}

// The list offers only what a restore takes: not the loads of an archive
// another database wrote (named once, as the archive), not an archived load
// whose id this database's registry holds for another load (named), and a
// load that several archives hold once, from the archive its registry row
// names, else from the one archived last.
TEST_P(ArchiveFolder, OnlyWhatARestoreTakesIsListedAndEachLoadOnce) {
    // Gives this database an identity to compare with the one written in an archive's contents.
    // The fixture's two archives were written without passing one, and their loads are still
    // listed.
    conn->Execute("INSERT INTO TAVOConfigOptions VALUES ('ArchiveDatabaseIdentity', "
                  "'0123456789abcdef', 'Archive identity', 1, 0)");
    const vb::Date apr = vb::MakeDate(2005, 4, 30);
    // The contents passed last carry a different identity and are what gets written; the list of
    // loads before them is ignored in that case.
    WriteArchive(folder.path(), "TAVOArchive_20050401_20050430_1.zip",
                 {Load(6, "Detail", "/l/x/f.txt", apr), Load(7, "Detail", "/l/x/g.txt", apr)},
                 {6, 7}, MArchiveContents::Write({Load(6, "Detail", "/l/x/f.txt", apr),
                                                  Load(7, "Detail", "/l/x/g.txt", apr)},
                                                 "fedcba9876543210"));
    // Load 3 is another load here (another file); load 8 lies in two of this
    // database's archives, the second archived later; load 9 too, and its
    // registry row names the first.
    conn->Execute(
        "INSERT INTO TAVOLoadTracking (LoadTrackingUID, LoadGroupUID, FileType, FileName, "
        "StartDate, EndDate, TotalRecsLoaded) VALUES (3, 0, 'Ident', 'other.txt', "
        "'2005-01-21 00:00:00', '2005-01-31 00:00:00', 0)");
    const auto archived = [&](int32_t id, const char* location, vb::Date when) {
        CLoadArchiveEntry e = Load(id, "Detail", "/l/y/" + std::to_string(id) + ".txt", apr);
        e.SetArchiveLocation(location);
        e.SetDateArchived(when);
        return e;
    };
    const char* first = "TAVOArchive_20050401_20050430_2.zip";
    const char* second = "TAVOArchive_20050401_20050430_3.zip";
    const vb::Date early = vb::MakeDate(2005, 5, 1), late = vb::MakeDate(2005, 6, 1);
    // Both archives hold loads 8 and 9, the second with the later archive date. Load 8 has no
    // registry row, so the later archive wins; for load 9 the row inserted below names the first,
    // which outweighs the date.
    WriteArchive(folder.path(), first, {}, {8, 9},
                 MArchiveContents::Write({archived(8, first, early), archived(9, first, early)},
                                         "0123456789abcdef"));
    WriteArchive(folder.path(), second, {}, {8, 9},
                 MArchiveContents::Write({archived(8, second, late), archived(9, second, late)},
                                         "0123456789abcdef"));
    conn->Execute(
        "INSERT INTO TAVOLoadTracking (LoadTrackingUID, LoadGroupUID, FileType, FileName, "
        "StartDate, EndDate, TotalRecsLoaded, DateDeleted, ArchiveLocation) VALUES (9, 0, "
        "'Detail', '/l/y/9.txt', '2005-04-20 00:00:00', '2005-04-30 00:00:00', 0, "
        "'2006-01-01 00:00:00', '" + std::string(first) + "')");

    std::vector<CLoadArchiveEntry> list;
    ASSERT_TRUE(mgr.GetFilteredLoadList("", vb::Date::NoDate(), vb::Date::NoDate(), true, true,
                                        true, true, list))
        << mgr.LastErrorMessage();
    std::vector<std::string> listed;
    for (const auto& e : list)
        listed.push_back(std::to_string(e.LoadTrackingUID()) + " " + e.ArchiveLocation());
    std::sort(listed.begin(), listed.end());
    // Loads 1, 2, 4 and 5 end in a blank because their entries were written without an archive
    // location. Load 3 is missing for its conflict with the registry, and 6 and 7 because their
    // archive belongs to another database.
    EXPECT_EQ(listed, (std::vector<std::string>{"1 ", "2 ", "4 ", "5 ", std::string("8 ") + second,
                                                std::string("9 ") + first}));
    std::vector<std::string> skipped = mgr.SkippedArchives();
    std::sort(skipped.begin(), skipped.end());
    // The foreign archive takes a single line although it holds two loads, while a conflicting
    // load is named by its own id together with its archive.
    EXPECT_EQ(skipped,
              (std::vector<std::string>{
                  "Load #3 of the archive 'TAVOArchive_20050101_20050131_1.zip' is not the load #3 "
                  "of this database (its file, dates or record count differ).",
                  "The archive 'TAVOArchive_20050401_20050430_1.zip' was written by another "
                  "database."}));
}

// A folder that does not exist counts as one without archives: the call succeeds with an empty
// list rather than reporting an error.
TEST_P(ArchiveFolder, AMissingFolderGivesEmptyLists) {
    settings->SetArchivePath((folder / "none").string());
    std::vector<CLoadArchiveEntry> list;
    EXPECT_TRUE(mgr.GetFilteredLoadList("", vb::Date::NoDate(), vb::Date::NoDate(), true, true,
                                        true, true, list));
    EXPECT_TRUE(list.empty());
}

// GoogleTest runs no parameterized test of a suite that is not instantiated, so the folder tests
// above depend on this line.
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ArchiveFolder);

}  // namespace
}  // namespace tavo

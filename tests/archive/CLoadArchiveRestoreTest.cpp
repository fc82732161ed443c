/*
 * Archives loads with a purge, restores them from the zip archives, and compares the database with
 * what it held before. The fixture's helpers fill the registry and usage tables, run the
 * archiving, and read the restorable entries back out of the archive files; these entries are what
 * the restore is given. The tests then vary one condition between archive and restore: the table's
 * shape, a refused insert, edited data, a cancel, a bad location, loads already present, or the
 * compression settings. They check the rows, the registry marks, the error text, the recorded
 * events and the emptied work folder together, since a failed run must also leave the right state
 * behind.
 */
#include <gtest/gtest.h>

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ArchiveRunFixture.h"
#include "ZipMembers.h"
#include "ado/Connection.h"
#include "ado/Transaction.h"
#include "archive/CLoadArchiveFileEntry.h"
#include "archive/CLoadArchiveMgrDB.h"
#include "archive/CLoadArchiveRestorePurge.h"
#include "archive/CZipArchiver.h"
#include "platform/CBCPFormatFile.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

using test::Names;
using test::ShellStatus;

// DateDeleted is left out on purpose: a restore clears it, while these columns must come back
// unchanged. The tests check DateDeleted separately.
constexpr const char* kRegistry =
    "SELECT LoadTrackingUID, LoadGroupUID, FileType, FileName, DateLoaded, StartDate, EndDate, "
    "SourceSystem, SourceFeed, TotalRecsLoaded, DateArchived, ArchiveLocation FROM "
    "TAVOLoadTracking";

/// The tables whose rows the loads' archives hold.
constexpr const char* kUsageTables[] = {"TAVODetail",      "TAVOSummary", "TAVOSummaryToDetail",
                                        "TAVODetailIdent", "TAVOIdent",   "TAVOResourceUtilization"};

// Connection, run, event recorder, settings and the archive and work folders are inherited. The
// helpers share the ids 1 to 4, so a test that fills the tables twice must empty them first.
class RestoreRun : public test::ArchiveRunTest {
  protected:
    /// Registers a load with every registry value.
    void Register(int32_t id, const std::string& type) {
        // The doubled quotes store the feed as Feed 'A'. TotalRecsLoaded is 100 + id, so load 3
        // gets 103; it is a recognisable registry value, not the number of rows the load has.
        conn->Execute(
            "INSERT INTO TAVOLoadTracking (LoadTrackingUID, LoadGroupUID, FileType, FileName, "
            "DateLoaded, StartDate, EndDate, SourceSystem, SourceFeed, TotalRecsLoaded) VALUES (" +
            std::to_string(id) + ", 7, '" + type + "', '/srv/Zürich/" + std::to_string(id) +
            ".txt', '2005-03-02 10:11:12', '2005-02-01 00:00:00', '2005-02-28 00:00:00', "
            "'SYS', 'Feed ''A''', " + std::to_string(100 + id) + ")");
    }
    /// Loads of the four types holding NULLs, empty texts, year-100 dates,
    /// quotes, negative and very small floats, padded CHAR values and
    /// Windows-1252 letters; the summary load has link rows, the ident load
    /// identifiers.
    void FillFourLoads() {
        // The id fixes the type in the tests below: 1 Detail, 2 Summary, 3 Ident, 4 ResUtil.
        Register(1, "Detail");
        Register(2, "Summary");
        Register(3, "Ident");
        Register(4, "ResUtil");
        const char* detail =
            "INSERT INTO TAVODetail (LoadTrackingUID, DetailUID, DetailLine, AccountCode, "
            "Aggregate, StartDate, EndDate, ShiftCode, AuditCode, SourceSystem, RateCode, "
            "ResourceUnits, AccountingStartDate, AccountingEndDate) VALUES ";
        // The doubled quote in AuditCode is stored as It's "quoted", so both kinds of quote must
        // survive the data file.
        conn->Execute(std::string(detail) +
                      "(1, 1, 1, 'AB', -3, '0100-01-01 00:00:00', '2005-02-03 04:05:06', 'A', "
                      "'It''s \"quoted\"', 'S1', 'R1', -2.5, '2005-02-01 00:00:00', "
                      "'2005-02-28 00:00:00')");
        // ShiftCode is NULL while AuditCode is an empty text, so a restore that confuses the two
        // changes this row. The euro sign and Œ exist in Windows-1252 but not in ISO 8859-1.
        conn->Execute(std::string(detail) +
                      "(1, 1, 2, 'Zürich € Œuvre', NULL, NULL, NULL, NULL, '', NULL, NULL, "
                      "1e-300, NULL, NULL)");
        // Load 9 is never registered or archived. Its row must outlast the purge and the restore
        // of load 1, which the comparison of whole tables shows.
        conn->Execute(std::string(detail) +
                      "(9, 5, 1, 'other load', 1, NULL, NULL, 'B', 'x', 'S2', 'R2', 1.0, NULL, "
                      "NULL)");
        conn->Execute("INSERT INTO TAVOSummary (LoadTrackingUID, Year, Period, Shift, AccountCode, "
                      "RateTable, RateCode, StartDate, BillFlag1, RateValue, ResourceUnits) VALUES "
                      "(2, 2005, 2, '1', 'ACC ''Ä''', 'T', 'R', '2005-02-01 00:00:00', '', "
                      "0.000001, -7.25)");
        // Only the load id is set here, so nearly the whole row must come back as NULLs.
        conn->Execute("INSERT INTO TAVOSummary (LoadTrackingUID, Year) VALUES (2, NULL)");
        // Link rows name their load in SummaryLoadTrackingUID, not in LoadTrackingUID, so they
        // need a purge and a count of their own.
        for (int uid = 1; uid <= 3; ++uid)
            conn->Execute("INSERT INTO TAVOSummaryToDetail (SummaryLoadTrackingUID, DetailUID, "
                          "StartDate) VALUES (2, " + std::to_string(uid) +
                          ", '2005-02-01 00:00:00')");
        // This link belongs to another summary load and must stay when load 2 is purged.
        conn->Execute("INSERT INTO TAVOSummaryToDetail (SummaryLoadTrackingUID, DetailUID) VALUES "
                      "(8, 99)");
        conn->Execute("INSERT INTO TAVOIdent (IdentNumber, IdentName, IdentDescription, "
                      "IdentActiveFlag, IdentReportFlag) VALUES (5, 'CPU', 'Processor ''time''', "
                      "'Y', 'N')");
        conn->Execute("INSERT INTO TAVOIdent (IdentNumber, IdentName, IdentDescription) VALUES "
                      "(6, 'Jobname', NULL)");
        // No TAVODetailIdent row refers to identifier 7, in contrast to 5 and 6, which load 3
        // uses.
        conn->Execute("INSERT INTO TAVOIdent (IdentNumber, IdentName) VALUES (7, 'Unused')");
        for (int line = 1; line <= 2; ++line)
            for (int ident = 5; ident <= 6; ++ident)
                conn->Execute("INSERT INTO TAVODetailIdent (LoadTrackingUID, DetailUID, DetailLine, "
                              "IdentNumber, IdentValue) VALUES (3, 1, " + std::to_string(line) +
                              ", " + std::to_string(ident) + ", " +
                              (line == 1 ? "'Ünïcode ''v'''" : "''") + ")");
        conn->Execute("INSERT INTO TAVOResourceUtilization (LoadTrackingUID, DetailUID, DetailLine, "
                      "AccountCode, StartDate, ResourceUnits) VALUES (4, NULL, 1, 'padded', "
                      "'2005-02-01 00:00:00', -0.0001)");
    }
    /// `count` more rows of load `id` whose texts and numbers vary, so that
    /// each compression level gives its own size.
    void AddDetailRows(int32_t id, int count) {
        // All inserts share one transaction, so the commit has to come after the loop.
        ado::Transaction adding(*conn);
        // DetailUID starts at 10, clear of the UID 1 that load 1 already has. Row i = 1 becomes
        // UID 11, account DEPT856 (7919 % 1009), rate R1 and 37.25 units. As 1009 is prime, the
        // account codes do not repeat within the first 1009 rows, while the rate codes repeat
        // after 13.
        for (int i = 0; i < count; ++i)
            conn->Execute("INSERT INTO TAVODetail (LoadTrackingUID, DetailUID, DetailLine, "
                          "AccountCode, RateCode, ResourceUnits) VALUES (" + std::to_string(id) +
                          ", " + std::to_string(10 + i) + ", 1, 'DEPT" +
                          std::to_string(i * 7919 % 1009) + "', 'R" + std::to_string(i % 13) +
                          "', " + std::to_string(i * 37 % 101) + ".25)");
        adding.commit();
    }
    // One list of rows per table, in the order of kUsageTables. Whole tables are read, not single
    // loads, so a change to another load's rows shows up as well.
    std::vector<std::vector<std::string>> Tables() {
        std::vector<std::vector<std::string>> all;
        for (const char* table : kUsageTables)
            all.push_back(test::Rows(conn, std::string("SELECT * FROM ") + table));
        return all;
    }
    /// The entries of the archives of the archive folder, in list order.
    std::vector<CLoadArchiveEntry> Archived() {
        // The entries come from the archive files, not from the list that was archived, so a
        // restore depends on what the contents file really says. With several archives in the
        // folder their entries are joined, so a test that counts them must know what the folder
        // holds.
        std::vector<CLoadArchiveEntry> all;
        for (const auto& name : Names(archive.path())) {
            CLoadArchiveFileEntry file;
            // EXPECT is used because GoogleTest's ASSERT macros return without a value and so
            // cannot stand in a function that returns one.
            EXPECT_TRUE(file.InitializeFromFilename(archive.path().string(), name)) << name;
            std::vector<CLoadArchiveEntry> entries;
            EXPECT_TRUE(file.ArchiveEntries(entries));
            all.insert(all.end(), entries.begin(), entries.end());
        }
        return all;
    }
    // The list is taken by value because the run writes to its entries, such as the archive
    // location; the caller's entries stay as they were. The flag true asks for the purge after
    // archiving.
    std::vector<CLoadArchiveEntry> ArchiveAndPurge(std::vector<CLoadArchiveEntry> list) {
        EXPECT_TRUE(run.ArchiveLoadsByEntryList(list, true)) << run.LastErrorMessage();
        return Archived();
    }
    // Works only for tables with a LoadTrackingUID column, so not for TAVOSummaryToDetail, whose
    // links are counted by their own query.
    long Id(const std::string& table, int32_t id) {
        return Count("SELECT COUNT(*) FROM " + table + " WHERE LoadTrackingUID=" + std::to_string(id));
    }
};

// Covers the full round trip, then hands the same list to the restore twice more, when it must
// change nothing.
TEST_P(RestoreRun, ArchiveThenRestoreGivesEveryRowBack) {
    FillFourLoads();
    // Taken before archiving, as the purge empties these loads' rows.
    const auto before = Tables();
    auto entries = ArchiveAndPurge(
        {Entry(1), Entry(2), Entry(3), Entry(4)});
    ASSERT_EQ(entries.size(), 4u);
    // Counts cannot be negative, so a sum of 0 proves that each of the four loads is purged.
    EXPECT_EQ(Id("TAVODetail", 1) + Id("TAVOSummary", 2) + Id("TAVODetailIdent", 3) +
                  Id("TAVOResourceUtilization", 4),
              0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOSummaryToDetail WHERE SummaryLoadTrackingUID=2"), 0);
    EXPECT_EQ(Marked("DateDeleted"), 4);
    // Taken after archiving, so that DateArchived and ArchiveLocation are part of what must be
    // there after the restore, also for the row deleted next.
    const auto registry = test::Rows(conn, kRegistry);
    // The ResUtil load's registry row is gone, and an identifier the ident
    // load used was removed as unused meanwhile.
    conn->Execute("DELETE FROM TAVOLoadTracking WHERE LoadTrackingUID=4");
    // The restore has to add identifier 6 again with its name 'Jobname' and its NULL description,
    // or the comparison of TAVOIdent below fails.
    conn->Execute("DELETE FROM TAVOIdent WHERE IdentNumber=6");

    ASSERT_TRUE(run.RestoreLoadsByEntryList(entries)) << run.LastErrorMessage();
    EXPECT_EQ(Tables(), before);
    EXPECT_EQ(test::Rows(conn, kRegistry), registry);
    EXPECT_EQ(Marked("DateDeleted"), 0);
    EXPECT_TRUE(Names(work.path()).empty());  // the run folder is gone
    // The percentage counts the loads finished before the event: 0, 1, 2 and 3 of 4 give 0, 25, 50
    // and 75. The event at 100 comes once, after the last file is decompressed.
    EXPECT_EQ(recorder.restoreEvents,
              (std::vector<std::string>{"0 Decompressing bulk load file ...",
                                        "25 Decompressing bulk load file ...",
                                        "50 Decompressing bulk load file ...",
                                        "75 Decompressing bulk load file ...",
                                        "100 Restoring loads to database..."}));

    // A stale list naming loads that are back: never loaded twice, also when
    // the handler answers "restore", and with no handler at all.
    recorder = test::RunRecorder{};
    recorder.answerRestore = true;
    EXPECT_FALSE(run.RestoreLoadsByEntryList(entries));
    EXPECT_EQ(run.LastErrorMessage(),
              "No load was restored: the selected loads are already in the database.");
    // The handler is asked about each load, yet no decompressing event follows: a load found in
    // the database is passed over before its files are unpacked.
    EXPECT_EQ(recorder.alreadyLoaded, (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(recorder.restoreEvents, std::vector<std::string>{"100 Restoring loads to database..."});
    run.SetEvents(nullptr);
    EXPECT_FALSE(run.RestoreLoadsByEntryList(entries));
    EXPECT_EQ(Tables(), before);
}

TEST_P(RestoreRun, AnArchiveStaysReadableAfterItsTableGainedAColumn) {
    std::vector<CLoadArchiveEntry> list = {AddLoad(1, "Detail", 3, 2)};
    // Named columns instead of SELECT *, because the added column would make the rows differ even
    // when the restore is right.
    const char* kept = "SELECT LoadTrackingUID, DetailUID, DetailLine, RateCode FROM TAVODetail";
    const auto before = test::Rows(conn, kept);
    auto entries = ArchiveAndPurge(list);
    ASSERT_EQ(entries.size(), 1u);

    // A later version adds a column to the table and to its shipped format
    // file; the archive keeps the format file it was written with.
    conn->Execute("ALTER TABLE TAVODetail ADD Extra INTEGER");
    test::TempDir upgraded;
    fs::create_directories(upgraded / "DBObjects");
    fs::copy(CLoadArchiveRestorePurge::FormatFilesFolder(), upgraded / "DBObjects/FormatFiles");
    const fs::path shipped = upgraded / "DBObjects/FormatFiles/SSFormat_Detail.txt";
    CBCPFormatFile format;
    ASSERT_TRUE(format.Read(shipped)) << format.LastErrorMessage();
    // The last field of a format file ends the line, the others end with a tab. The old last field
    // therefore gets a tab before the new one takes over the line end.
    format.Fields.back().Terminator = "\t";
    TBCPFormatField extra = format.Fields.back();
    // Must be computed before push_back: with 14 fields the new one gets order 15 on both the file
    // and the table side.
    extra.HostOrder = extra.ServerOrder = static_cast<long>(format.Fields.size() + 1);
    extra.Name = "Extra";
    extra.Terminator = "\r\n";
    format.Fields.push_back(extra);
    ASSERT_TRUE(format.Write(shipped)) << format.LastErrorMessage();
    // Format files are looked up below the current folder, so from here to the end of the test the
    // runs see the extended file.
    const test::InFolder later(upgraded.path());

    CZipArchiver reader;
    reader.SetZipFilename((archive / entries[0].ArchiveLocation()).string());
    std::string stored;
    ASSERT_EQ(reader.ReadMember("SSFormat_Detail.txt", stored), 0);
    // The shipped file now names Extra and the archived copy does not, so the two differ when the
    // restore has to choose.
    EXPECT_EQ(stored.find("Extra"), std::string::npos);

    ASSERT_TRUE(run.RestoreLoadsByEntryList(entries)) << run.LastErrorMessage();
    EXPECT_EQ(test::Rows(conn, kept), before);
    // The archived data has no value for Extra, so all three restored rows must hold NULL there.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVODetail WHERE Extra IS NULL"), 3);
    EXPECT_EQ(Marked("DateDeleted"), 0);

    // The next archive of the load takes the new column along.
    list = {Entry(1)};
    // Archived without a purge; the run writes the new archive's name into list[0], which the next
    // lines read.
    ASSERT_TRUE(run.ArchiveLoadsByEntryList(list, false)) << run.LastErrorMessage();
    reader.SetZipFilename((archive / list[0].ArchiveLocation()).string());
    ASSERT_EQ(reader.ReadMember("SSFormat_Detail.txt", stored), 0);
    EXPECT_NE(stored.find("Extra"), std::string::npos);
}

// The middle load of three is made to fail, to show that loads are restored one by one: the one
// before stays, the one after is not tried.
TEST_P(RestoreRun, TheFirstFailureEndsTheRunAndLeavesThatLoadAbsent) {
    std::vector<CLoadArchiveEntry> list = {AddLoad(1, "Detail", 3, 2), AddLoad(2, "Summary", 2, 2),
                                           AddLoad(3, "Detail", 1, 2)};
    auto entries = ArchiveAndPurge(list);
    ASSERT_EQ(entries.size(), 3u);
    const std::string name = entries[0].ArchiveLocation();
    // Only a summary load inserts into TAVOSummary, so load 1 passes and load 2 fails.
    test::RefuseStatements(GetParam(), *conn, "TAVOSummary", "INSERT");
    EXPECT_FALSE(run.RestoreLoadsByEntryList(entries));
    // rfind with position 0 matches only at the start of the text, so this checks the prefix and
    // leaves the database's own message open.
    EXPECT_EQ(run.LastErrorMessage().rfind("Unable to add restore load#2: ", 0), 0u)
        << run.LastErrorMessage();
    EXPECT_EQ(Rows(1), 3);
    EXPECT_EQ(Rows(2) + Rows(3), 0);
    EXPECT_EQ(Marked("DateDeleted"), 2);  // 2 and 3 are still purged
    EXPECT_TRUE(Names(work.path()).empty());
    EXPECT_EQ(Names(archive.path()), std::vector<std::string>{name});
    // A failed restore must not touch the archive, since loads 2 and 3 now exist only there.
    EXPECT_EQ(ShellStatus("unzip -tq " + (archive / name).string()), 0);
}

// Takes three refusals in turn: an identifier renamed, a data file with a foreign row, and rows
// already present. After each, the tables must be as they were before the attempt.
TEST_P(RestoreRun, RefusesDataThatDoesNotBelongToTheLoad) {
    FillFourLoads();
    auto entries = ArchiveAndPurge({Entry(1), Entry(3)});
    ASSERT_EQ(entries.size(), 2u);
    const std::string name = entries[0].ArchiveLocation();

    // An identifier number held by another name now.
    conn->Execute("UPDATE TAVOIdent SET IdentName='Elapsed' WHERE IdentNumber=5");
    std::vector<CLoadArchiveEntry> ident = {entries[1]};
    EXPECT_FALSE(run.RestoreLoadsByEntryList(ident));
    EXPECT_EQ(run.LastErrorMessage(),
              "Unable to add restore load#3: Identifier 5 of load #3 was 'CPU' when archived; it "
              "is now 'Elapsed'.");
    EXPECT_EQ(Id("TAVODetailIdent", 3), 0);
    // A count of 0 means that the load is still marked as deleted, so a later restore can try it
    // again.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOLoadTracking WHERE LoadTrackingUID=3 AND "
                    "DateDeleted IS NULL"),
              0);
    conn->Execute("UPDATE TAVOIdent SET IdentName='cpu' WHERE IdentNumber=5");  // case alone is the same
    EXPECT_TRUE(run.RestoreLoadsByEntryList(ident)) << run.LastErrorMessage();
    EXPECT_EQ(Id("TAVODetailIdent", 3), 4);

    // A data file edited to hold a row of another load.
    CZipArchiver zip;
    zip.SetZipFilename((archive / name).string());
    // For Unzip the file to process is a member name and lands in this folder; for Zip further
    // down it is a path on disk.
    zip.SetUnzipToFolder(work.path().string());
    zip.SetFilesToProcess("1.txt");
    ASSERT_EQ(zip.Unzip(), 0);
    std::ostringstream text;
    text << std::ifstream(work / "1.txt", std::ios::binary).rdbuf();
    std::string edited = text.str();
    // Makes sure that the byte replaced next is the whole load id of the first row. "1" becomes
    // "9", and nothing else in the file moves.
    ASSERT_EQ(edited.rfind("1\t", 0), 0u);
    edited[0] = '9';
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is zipped.
    std::ofstream(work / "1.txt", std::ios::binary | std::ios::trunc) << edited;
    zip.SetFilesToProcess((work / "1.txt").string());
    ASSERT_EQ(zip.Zip(), 0);
    fs::remove(work / "1.txt");
    // Load 9 has a row of its own in the table. The count must not grow, or the edited row has
    // slipped into that load.
    const long others = Id("TAVODetail", 9);
    std::vector<CLoadArchiveEntry> detail = {entries[0]};
    EXPECT_FALSE(run.RestoreLoadsByEntryList(detail));
    EXPECT_EQ(run.LastErrorMessage(), "The data file of load #1 holds rows of other loads.");
    EXPECT_EQ(Id("TAVODetail", 1), 0);
    EXPECT_EQ(Id("TAVODetail", 9), others);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOLoadTracking WHERE LoadTrackingUID=1 AND "
                    "DateDeleted IS NULL"),
              0);

    // Rows of the load in the database already (without a live registry row).
    conn->Execute("INSERT INTO TAVODetail (LoadTrackingUID, DetailUID, DetailLine) VALUES (1, 1, 1)");
    EXPECT_FALSE(run.RestoreLoadsByEntryList(detail));
    // The archive still holds the edited row, yet this message is given and not the one about
    // other loads: rows already in the database are found first.
    EXPECT_EQ(run.LastErrorMessage(), "The database already holds rows of load #1; it was not restored.");
    EXPECT_EQ(Id("TAVODetail", 1), 1);
}

// Without an answer from the registry the run cannot know whether the load is present. It must
// stop with an error, not treat the load as absent or as already loaded.
TEST_P(RestoreRun, AFailingRegistryQueryRestoresNothing) {
    auto entries = ArchiveAndPurge({AddLoad(1, "Detail", 2, 2)});
    ASSERT_EQ(entries.size(), 1u);
    conn->Execute("ALTER TABLE TAVOLoadTracking RENAME TO TAVOLoadTrackingAway");
    EXPECT_FALSE(run.RestoreLoadsByEntryList(entries));
    EXPECT_EQ(run.LastErrorMessage().rfind("Unable to restore load#1: ", 0), 0u)
        << run.LastErrorMessage();
    EXPECT_EQ(Rows(1), 0);
    EXPECT_TRUE(recorder.alreadyLoaded.empty());
}

TEST_P(RestoreRun, CancelsAndBadLocations) {
    auto entries = ArchiveAndPurge({AddLoad(1, "Detail", 2, 2), AddLoad(2, "Detail", 2, 2)});
    ASSERT_EQ(entries.size(), 2u);
    // A cancel at the second load's event: the first stays restored.
    recorder = test::RunRecorder{};
    // The first event belongs to load 1 and the second to load 2, so the cancel arrives when load
    // 1 is complete and load 2 not begun.
    recorder.cancelAt = 2;
    EXPECT_FALSE(run.RestoreLoadsByEntryList(entries));
    EXPECT_EQ(run.LastErrorMessage(), "User cancelled restore of loads");
    EXPECT_EQ(Rows(1), 2);
    EXPECT_EQ(Rows(2), 0);
    // A cancel from the already-loaded event ends the run.
    recorder = test::RunRecorder{};
    // Load 1 is present from the step before, so its event comes first and the cancel keeps load 2
    // out.
    recorder.cancelWhenLoaded = true;
    EXPECT_FALSE(run.RestoreLoadsByEntryList(entries));
    EXPECT_EQ(run.LastErrorMessage(), "User cancelled restore of loads");
    EXPECT_EQ(Rows(2), 0);
    // An archive location that leaves the archive folder is refused.
    recorder = test::RunRecorder{};
    std::vector<CLoadArchiveEntry> second = {entries[1]};
    second[0].SetArchiveLocation("../" + entries[1].ArchiveLocation());
    EXPECT_FALSE(run.RestoreLoadsByEntryList(second));
    EXPECT_NE(run.LastErrorMessage().find("is not a file name of the archive folder"),
              std::string::npos);
    // This name has the form of an archive name but no such file exists, so it passes the check of
    // the location and fails at decompression.
    second[0].SetArchiveLocation("TAVOArchive_20050201_20050228_9.zip");
    EXPECT_FALSE(run.RestoreLoadsByEntryList(second));
    EXPECT_EQ(run.LastErrorMessage().rfind("Unable to decompress load#2 in archive file '", 0), 0u);
    EXPECT_EQ(Rows(2), 0);
    // A missing archive folder (the settings create a missing last folder).
    const std::string gone = (archive / "no" / "gone").string();
    // The parent folder "no" is missing too, so creating the last folder alone cannot make this
    // path exist.
    settings->SetArchivePath(gone);
    EXPECT_FALSE(run.RestoreLoadsByEntryList(entries));
    EXPECT_EQ(run.LastErrorMessage(), "The archive path '" + gone + "' does not exist.");
    EXPECT_TRUE(Names(work.path()).empty());
}

// Loads of the list that are in the database already are passed over, and
// the run names them, whether it restored others or none.
TEST_P(RestoreRun, TheLoadsSkippedAsPresentAreNamed) {
    auto entries = ArchiveAndPurge(
        {AddLoad(1, "Detail", 2, 2), AddLoad(2, "Detail", 3, 2), AddLoad(3, "Detail", 1, 2)});
    ASSERT_EQ(entries.size(), 3u);
    std::vector<CLoadArchiveEntry> first = {entries[0]};
    ASSERT_TRUE(run.RestoreLoadsByEntryList(first)) << run.LastErrorMessage();
    EXPECT_TRUE(run.SkippedLoads().empty());

    // The run succeeds although load 1 is skipped, because loads 2 and 3 are restored. The total
    // of 2 + 3 + 1 = 6 rows shows that load 1 was not added a second time, which would give 8.
    ASSERT_TRUE(run.RestoreLoadsByEntryList(entries)) << run.LastErrorMessage();
    EXPECT_EQ(run.SkippedLoads(), std::vector<int32_t>{1});
    EXPECT_EQ(Rows(1) + Rows(2) + Rows(3), 6);

    EXPECT_FALSE(run.RestoreLoadsByEntryList(entries));
    EXPECT_EQ(run.LastErrorMessage(),
              "No load was restored: the selected loads are already in the database.");
    // The list belongs to the latest run: load 1 is named once, although the run before skipped it
    // too.
    EXPECT_EQ(run.SkippedLoads(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(Rows(1) + Rows(2) + Rows(3), 6);
}

// Each compression type the settings can store: the archive holds every
// member of the loads with its method and level (Deflate64, which cannot be
// written, as Deflate at that level), the contents file and the format files
// stored, and the restore gives every row back from it.
TEST_P(RestoreRun, TheLoadsAreArchivedWithTheStoredCompressionAndComeBack) {
    struct Case {
        const char* type;
        int32_t level;
        const char* loads;  // how each load's member is compressed
    };
    // The type decides the method and the level its strength; NONE stores the data whatever its
    // level says. The two DEFLATE levels and DEFLATE64 are there for the size comparison after the
    // loop.
    const Case cases[] = {
        {"NONE", 6, "stored"},
        {"DEFLATE", 1, "deflate"},
        {"DEFLATE", 9, "deflate"},
        {"DEFLATE64", 9, "deflate"},
        {"BURROWSWHEELER", 5, "bzip2 level 5"},
    };
    std::map<std::string, zip_uint64_t> detailBytes;  // load 1's member as compressed, by case
    for (const Case& c : cases) {
        const std::string name = c.type + std::string(" ") + std::to_string(c.level);
        SCOPED_TRACE(name);
        // The cases reuse the ids 1 to 4, so rows of the case before would mix with the new ones.
        for (const char* table : kUsageTables) conn->Execute(std::string("DELETE FROM ") + table);
        conn->Execute("DELETE FROM TAVOLoadTracking");
        // Archived() reads the whole folder; an archive left from the case before would make it
        // return 8 entries instead of 4.
        for (const auto& file : Names(archive.path())) fs::remove(archive / file);
        FillFourLoads();
        // Load 1 gets 402 rows in all, as the two rows it starts with are too little data to tell
        // the levels apart by size.
        AddDetailRows(1, 400);
        // Stored as the Configuration window stores them.
        settings->Load();
        ASSERT_TRUE(settings->SettingsRead()) << settings->LoadFailure();
        settings->SetArchivePath(archive.path().string());
        settings->SetArchiveCompressionType(c.type);
        settings->SetArchiveCompressionLevel(c.level);
        // No unsaved changes means that the setters have already stored the path, type and level,
        // so the run works with stored values.
        ASSERT_FALSE(settings->HasUnsavedChanges()) << settings->LastErrorMessage();
        const auto before = Tables();
        auto entries = ArchiveAndPurge({Entry(1), Entry(2), Entry(3), Entry(4)});
        ASSERT_EQ(entries.size(), 4u);
        const std::string zip = (archive / entries[0].ArchiveLocation()).string();
        std::vector<std::string> loadMembers;
        for (const test::MemberStat& member : test::MemberStats(zip)) {
            // Everything except the contents file and the format files is load data, and only that
            // follows the chosen compression.
            const bool loads = member.name != "Contents.xml" && member.name.rfind("SSFormat_", 0) != 0;
            if (loads) loadMembers.push_back(member.name);
            EXPECT_EQ(test::MemberCompression(zip, member.name), loads ? c.loads : "stored")
                << member.name;
            if (member.method == ZIP_CM_STORE) {
                EXPECT_EQ(member.compressedSize, member.size) << member.name;
            }
            // The key is type and level, such as "DEFLATE 9".
            if (member.name == "1.txt") detailBytes[name] = member.compressedSize;
        }
        // Four loads give six members: the summary load adds its links and the ident load the
        // names of its identifiers.
        EXPECT_EQ(loadMembers, (std::vector<std::string>{"1.txt", "2.txt", "2_SummaryToDetail.txt",
                                                         "3.txt", "3_IdentNames.txt", "4.txt"}));
        ASSERT_TRUE(run.RestoreLoadsByEntryList(entries)) << run.LastErrorMessage();
        EXPECT_EQ(Tables(), before);
    }
    // Each level keeps its own size; Deflate64 is Deflate at the same level.
    EXPECT_LT(detailBytes["DEFLATE 1"], detailBytes["NONE 6"]);
    EXPECT_GT(detailBytes["DEFLATE 1"], detailBytes["DEFLATE 9"]);
    EXPECT_EQ(detailBytes["DEFLATE64 9"], detailBytes["DEFLATE 9"]);
}

// TEST_P only defines the tests; they run for the database kinds given here, which the bodies read
// through GetParam().
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(RestoreRun);

}  // namespace
}  // namespace tavo

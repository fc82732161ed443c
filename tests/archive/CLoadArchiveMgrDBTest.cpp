/*
 * Runs the database side of load archiving against real test databases: listing loads by filter,
 * unloading rows to a file, purging them and loading them back. SetUp hands the manager a
 * connection and settings and fills the registry table TAVOLoadTracking with four loads in
 * different states, which the tests then select or change. One load's path is unload, purge,
 * restore, where the purge deletes the detail rows and marks the registry, and that mark is what
 * makes a restore possible. Failures come back as false with the text in LastErrorMessage. A last
 * test uses a recording provider to check the SQL sent to SQL Server.
 */
#include "archive/CLoadArchiveMgrDB.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../usage/UsageFixture.h"
#include "ado/FakeProvider.h"
#include "ado/Recordset.h"
#include "archive/CLoadArchiveEntry.h"
#include "platform/CBCPFormatFile.h"
#include "testsupport/TempDir.h"
#include "vb/OleDate.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

class ArchiveDatabaseSide : public test::UsageTest {
  protected:
    void SetUp() override {
        test::UsageTest::SetUp();
        // A skip inside the base SetUp returns only from that function, so this one has to stop by
        // itself before it uses the connection.
        if (IsSkipped()) return;
        mgr.SetAdoConnectionRef(conn);
        mgr.SetConfigSettingsRef(settings.get());
        // Loads 1 and 2 are live and share group 10, load 3 is archived, and load 4 is marked
        // deleted. A list without the archived flag therefore gives 1 and 2, with the flag 3, 1
        // and 2, and load 4 appears in neither.
        Register(1, 10, "Detail", "/srv/Server01/a.txt", "2005-01-31", "NULL", "NULL");
        Register(2, 10, "Summary", "/srv/01/b.txt", "2005-02-28", "NULL", "NULL");
        Register(3, 11, "Ident", "/srv/server01x/c.txt", "2005-01-15", "'2006-01-01 00:00:00'",
                 "NULL");
        Register(4, 12, "ResUtil", "C:\\L\\Server01\\d.txt", "2005-03-31", "NULL",
                 "'2006-01-01 00:00:00'");
        // The doubled quote stores values such as R'1, so the unload and restore have to carry a
        // quote character through the file.
        for (int line = 1; line <= 3; ++line)
            conn->Execute("INSERT INTO TAVODetail (LoadTrackingUID, DetailUID, DetailLine, RateCode) "
                          "VALUES (1, 7, " + std::to_string(line) + ", 'R''" + std::to_string(line) +
                          "')");
        // This row belongs to another load and must survive the purge of load 1.
        conn->Execute("INSERT INTO TAVODetail (LoadTrackingUID, DetailUID, DetailLine, RateCode) "
                      "VALUES (9, 7, 1, 'other')");
    }
    // The archived and deleted arguments go into the SQL as they are, so the caller passes either
    // NULL or a literal with its own quotes. The end date is a bare day, and the quotes and
    // midnight are added here.
    void Register(int id, int group, const std::string& type, const std::string& file,
                  const std::string& end, const std::string& archived, const std::string& deleted) {
        conn->Execute(
            "INSERT INTO TAVOLoadTracking (LoadTrackingUID, LoadGroupUID, FileType, FileName, "
            "SourceSystem, EndDate, DateArchived, DateDeleted) VALUES (" +
            std::to_string(id) + ", " + std::to_string(group) + ", '" + type + "', '" + file +
            "', 'S', '" + end + " 00:00:00', " + archived + ", " + deleted + ")");
    }
    /// A format file of the table's columns in table order.
    std::string FormatOf(const std::string& table) {
        // The condition is never true, so the query returns no rows but still describes the
        // columns in table order, the same order that SELECT * gives the unload.
        auto rs = conn->Execute("SELECT * FROM " + table + " WHERE 1=0");
        std::vector<std::string> names;
        for (long i = 0; i < rs->Fields().Count(); ++i) names.push_back(rs->Fields(i).Name());
        CBCPFormatFile format = CBCPFormatFile::ForColumns(names);
        const std::string path = (dir / (table + ".fmt")).string();
        EXPECT_TRUE(format.Write(path)) << format.LastErrorMessage();
        return path;
    }
    std::vector<int32_t> Ids(const std::string& location, vb::Date start, vb::Date end, bool s,
                             bool d, bool i, bool r, bool archived) {
        std::vector<CLoadArchiveEntry> list;
        EXPECT_TRUE(mgr.GetFilteredLoadList(location, start, end, s, d, i, r, archived, list))
            << mgr.LastErrorMessage();
        std::vector<int32_t> ids;
        for (const auto& e : list) ids.push_back(e.LoadTrackingUID());
        return ids;
    }
    CLoadArchiveEntry Entry(int32_t id, const std::string& type) {
        CLoadArchiveEntry e;
        e.SetLoadTrackingUID(id);
        e.SetFileType(type);
        return e;
    }
    test::TempDir dir;
    CLoadArchiveMgrDB mgr;
};

TEST_P(ArchiveDatabaseSide, ListsTheLoadsOfTheFilters) {
    const vb::Date none = vb::Date::NoDate();
    EXPECT_EQ(Ids("", none, none, true, true, true, true, false), (std::vector<int32_t>{1, 2}));
    // Archived loads with the flag, ordered by group (newest first), then id.
    EXPECT_EQ(Ids("", none, none, true, true, true, true, true), (std::vector<int32_t>{3, 1, 2}));
    // With no file type chosen the list is empty; it does not fall back to all types.
    EXPECT_TRUE(Ids("", none, none, false, false, false, false, true).empty());
    // The leading dots match the end of the folder name: "Server01" and "01" fit, "server01x" does
    // not. Without dots, as in the next check, the whole folder name has to match, which leaves
    // load 1.
    EXPECT_EQ(Ids("...01", none, none, true, true, true, true, true), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(Ids("Server01", none, none, true, true, true, true, true), std::vector<int32_t>{1});
    // Load 2 ends on 28 February, the last day of the range, and is included; loads 1 and 3 end in
    // January.
    EXPECT_EQ(Ids("", vb::MakeDate(2005, 2, 1), vb::MakeDate(2005, 2, 28), true, true, true, true,
                  true),
              std::vector<int32_t>{2});
    // Without a start date the end date does not narrow the list: loads 3 and 2 both end after 1
    // January 2005 and are still returned.
    EXPECT_EQ(Ids("", none, vb::MakeDate(2005, 1, 1), true, false, true, false, true),
              (std::vector<int32_t>{3, 2}));

    std::vector<CLoadArchiveEntry> list;
    ASSERT_TRUE(mgr.GetFilteredLoadList("", none, none, true, true, true, true, false, list));
    EXPECT_EQ(list[0].FileType(), "Detail");
    EXPECT_EQ(list[0].FileName(), "/srv/Server01/a.txt");
    EXPECT_EQ(list[0].EndDate(), vb::MakeDate(2005, 1, 31));
    EXPECT_EQ(list[0].LoadGroupUID(), 10);
    EXPECT_TRUE(list[0].DateArchived().IsNoDate());

    std::vector<std::string> locations;
    ASSERT_TRUE(mgr.GetSourceLocationList(true, locations));
    // The folder of load 4 is also called Server01, but the name comes from load 1 here, as
    // deleted loads are left out. Dropping the archived loads then removes server01x, which only
    // load 3 has.
    EXPECT_EQ(locations, (std::vector<std::string>{"01", "Server01", "server01x"}));
    ASSERT_TRUE(mgr.GetSourceLocationList(false, locations));
    EXPECT_EQ(locations, (std::vector<std::string>{"01", "Server01"}));
}

TEST_P(ArchiveDatabaseSide, TheListSql) {
    EXPECT_EQ(mgr.SourceLocationListSql(false),
              "SELECT DISTINCT FileName FROM TAVOLoadTracking WHERE DateDeleted IS NULL  AND "
              "DateArchived IS NULL");
    // The four type flags stand for Summary, Detail, Ident and ResUtil in that order, so false,
    // true, false, true gives the IN list of Detail and ResUtil. Missing dates add no condition.
    EXPECT_EQ(mgr.FilteredLoadListSql(vb::Date::NoDate(), vb::Date::NoDate(), false, true, false,
                                      true, false),
              "SELECT * FROM TAVOLoadTracking WHERE DateDeleted IS NULL  AND DateArchived IS NULL"
              " AND FileType IN ('Detail','ResUtil') ORDER BY LoadGroupUID DESC, LoadTrackingUID ASC");
    EXPECT_EQ(mgr.UnloadSql("TAVOSummary", 12), "SELECT * FROM TAVOSummary WHERE LoadTrackingUID=12");
}

TEST_P(ArchiveDatabaseSide, UnloadsPurgesAndRestoresOneLoad) {
    const std::string format = FormatOf("TAVODetail");
    const std::string data = (dir / "1.txt").string();
    // Taken before anything is changed, as the reference for the full comparison after the
    // restore.
    const auto before = test::Rows(conn, "SELECT * FROM TAVODetail WHERE LoadTrackingUID=1");
    long rows = 0;
    int progress = 0;
    mgr.ArchiveProgress = [&](vb::Currency, bool&) { ++progress; };
    ASSERT_TRUE(mgr.ArchiveLoadByEntry(Entry(1, "Detail"), format, data, rows))
        << mgr.LastErrorMessage();
    EXPECT_EQ(rows, 3);
    // Unloading only copies: the rows are still in the table until the purge.
    EXPECT_EQ(mgr.CountLoadRows(Entry(1, "Detail")), 3);

    // A load whose rows are still in the database is refused; the same question is answered with
    // yes once the purge has set DateDeleted.
    EXPECT_FALSE(mgr.LoadCanBeRestored(Entry(1, "Detail")));
    ASSERT_TRUE(mgr.PurgeLoadByEntry(Entry(1, "Detail"))) << mgr.LastErrorMessage();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVODetail WHERE LoadTrackingUID=1"), 0);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVODetail WHERE LoadTrackingUID=9"), 1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOLoadTracking WHERE LoadTrackingUID=1 AND "
                    "DateDeleted IS NOT NULL"),
              1);
    EXPECT_TRUE(mgr.LoadCanBeRestored(Entry(1, "Detail")));

    // Here the caller opens and commits the transaction around the restore.
    conn->BeginTrans();
    ASSERT_TRUE(mgr.RestoreLoadByEntry(Entry(1, "Detail"), format, data, rows))
        << mgr.LastErrorMessage();
    conn->CommitTrans();
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(test::Rows(conn, "SELECT * FROM TAVODetail WHERE LoadTrackingUID=1"), before);

    // An existing output file is never overwritten.
    EXPECT_FALSE(mgr.ArchiveLoadByEntry(Entry(1, "Detail"), format, data, rows));
}

TEST_P(ArchiveDatabaseSide, FailuresAndTheirTexts) {
    const std::string format = FormatOf("TAVODetail");
    long rows = 0;
    const std::string out = (dir / "5.txt").string();
    // Load 5 has no rows, which counts as a failure, and no empty output file may stay behind.
    EXPECT_FALSE(mgr.ArchiveLoadByEntry(Entry(5, "Detail"), format, out, rows));
    EXPECT_EQ(mgr.LastErrorMessage(),
              "Bulk unload failed write any data to output file '" + out + "' for Load #5");
    EXPECT_FALSE(fs::exists(out));
    EXPECT_FALSE(mgr.ArchiveLoadByEntry(Entry(5, "Client"), format, out, rows));
    EXPECT_EQ(mgr.LastErrorMessage(), "Unknown file type 'Client'");
    // Type names are case-sensitive, so "detail" is unknown although "Detail" is valid.
    EXPECT_FALSE(mgr.RestoreLoadByEntry(Entry(5, "detail"), format, out, rows));
    EXPECT_EQ(mgr.LastErrorMessage(), "Unkown file type 'detail'");
    EXPECT_FALSE(mgr.PurgeLoadByEntry(Entry(5, "Rate")));
    EXPECT_EQ(mgr.LastErrorMessage(), "Unable to remove Rate load #5: Unknown file load type 'Rate'");

    // A cancel from the progress handler stops the unload; no file is left.
    for (int i = 0; i < 2500; ++i)
        conn->Execute("INSERT INTO TAVODetail (LoadTrackingUID, DetailUID, DetailLine, RateCode) "
                      "VALUES (6, 1, " + std::to_string(i) + ", 'x')");
    mgr.ArchiveProgress = [](vb::Currency, bool& cancel) { cancel = true; };
    // The same path can be used again because the refused calls above left no file; an existing
    // one would make the unload fail before the handler had its say.
    EXPECT_FALSE(mgr.ArchiveLoadByEntry(Entry(6, "Detail"), format, out, rows));
    EXPECT_EQ(mgr.LastErrorMessage(), "User cancelled during database unload.");
    EXPECT_FALSE(fs::exists(out));
}

TEST_P(ArchiveDatabaseSide, APurgeIsWholeOrNothing) {
    // The registry refuses the deletion mark: the rows stay.
    test::RefuseStatements(GetParam(), *conn, "TAVOLoadTracking", "UPDATE");
    EXPECT_FALSE(mgr.PurgeLoadByEntry(Entry(1, "Detail")));
    // A search limited to position 0 tests for a prefix. What follows it is the database's own
    // error text, which is not compared.
    EXPECT_EQ(mgr.LastErrorMessage().rfind("Unable to remove Detail load #1: CTableLoadTracking: ", 0),
              0u)
        << mgr.LastErrorMessage();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVODetail WHERE LoadTrackingUID=1"), 3);
}

TEST_P(ArchiveDatabaseSide, AListPurgeStopsAtAFailureOrACancel) {
    // Gives load 2 a row, so that its purge has something to delete and runs into the refusal.
    conn->Execute("INSERT INTO TAVOSummary (LoadTrackingUID) VALUES (2)");
    test::RefuseStatements(GetParam(), *conn, "TAVOSummary", "DELETE");
    std::vector<CLoadArchiveEntry> list = {Entry(1, "Detail"), Entry(2, "Summary"), Entry(4, "ResUtil")};
    int events = 0;
    // The handler sees the list size and the number purged so far: 0, then 1. Load 2 then fails,
    // so there is no third call and events ends at 2. The entry may be null only once all three
    // are purged.
    mgr.PurgeProgress = [&](long n, long purged, const CLoadArchiveEntry* e, bool&) {
        EXPECT_EQ(n, 3);
        EXPECT_EQ(purged, events);
        if (purged < 3) {
            EXPECT_NE(e, nullptr);
        }
        ++events;
    };
    EXPECT_FALSE(mgr.PurgeByEntryList(list));
    EXPECT_EQ(events, 2);
    EXPECT_EQ(mgr.LastErrorMessage().rfind("Unable to remove Summary load #2: CTableSummary: ", 0), 0u)
        << mgr.LastErrorMessage();
    // Load 1 stays purged although the list failed, because each load is purged on its own and an
    // error does not undo earlier ones.
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVODetail WHERE LoadTrackingUID=1"), 0);

    mgr.PurgeProgress = [](long, long, const CLoadArchiveEntry*, bool& cancel) { cancel = true; };
    std::vector<CLoadArchiveEntry> one = {Entry(4, "ResUtil")};
    EXPECT_FALSE(mgr.PurgeByEntryList(one));
    EXPECT_EQ(mgr.LastErrorMessage(), "User cancelled purging of loads");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOLoadTracking WHERE LoadTrackingUID=4 AND "
                    "DateDeleted IS NOT NULL"),
              1);  // marked before the test; the cancel touched nothing
}

TEST_P(ArchiveDatabaseSide, AFailedRegistryQueryCannotBeRestored) {
    // With the table gone the query itself fails, and the answer must be no with a message set,
    // not a yes or an exception.
    conn->Execute("DROP TABLE TAVOLoadTracking");
    EXPECT_FALSE(mgr.LoadCanBeRestored(Entry(1, "Detail")));
    EXPECT_FALSE(mgr.LastErrorMessage().empty());
}

// The TEST_P bodies above run only for the parameters supplied here.
TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ArchiveDatabaseSide);

// On SQL Server the unload reads with the NOLOCK hint; the recording provider
// stands for the server.
TEST(ArchiveDatabaseSideSqlServer, TheUnloadReadsWithNoLock) {
    // The configuration's own connection to the data source reaches the fake too.
    auto fake = std::make_shared<ado::FakeProvider>("Microsoft SQL Server");
    // The name matches the DSN in the connection string below, so a connection opened through that
    // DSN also ends up at this fake and its statements are recorded.
    ado::FakeProvider::Register("ArchSql", fake);
    auto conn = std::make_shared<ado::Connection>();
    conn->OpenWithProvider(fake, "Provider=SQLOLEDB;Server=db1;DSN=ArchSql;TAVODBObjectPrefix=");
    test::TempDir dir;
    CBCPFormatFile format = CBCPFormatFile::ForColumns({"LoadTrackingUID", "Year"});
    ASSERT_TRUE(format.Write(dir / "f.txt"));
    CLoadArchiveMgrDB mgr;
    mgr.SetAdoConnectionRef(conn);
    CLoadArchiveEntry e;
    e.SetLoadTrackingUID(12);
    e.SetFileType("Summary");
    long rows = 0;
    // The return value plays no part, since the check reads the statements the fake recorded.
    mgr.ArchiveLoadByEntry(e, (dir / "f.txt").string(), (dir / "12.txt").string(), rows);
    const auto statements = fake->Statements();
    EXPECT_NE(std::find(statements.begin(), statements.end(),
                        "SELECT * FROM TAVOSummary WITH (NOLOCK) WHERE LoadTrackingUID=12"),
              statements.end())
        << testing::PrintToString(statements);
    // The registration is shared by the whole process, so it is removed to keep later tests from
    // finding this fake.
    ado::FakeProvider::UnregisterAll();
}


}  // namespace
}  // namespace tavo

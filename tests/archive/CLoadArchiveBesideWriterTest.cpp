// Another program writes to the database while an archive run unloads a
// load. On SQLite every transaction takes the database's write lock, and the
// run's transaction ends once the load's rows are counted and copied, before
// they are unloaded and compressed; on PostgreSQL the run's transaction holds
// no writer back. Either way the archive holds the rows as they were counted,
// and the purge that follows sees the change and leaves the load.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ArchiveRunFixture.h"
#include "ado/Connection.h"
#include "archive/CZipArchiver.h"
#include "testsupport/SqliteWriter.h"

namespace tavo {
namespace {

/// At the run's first progress of unloaded bytes, runs `write` (another
/// program's change) and keeps whether it could be made.
struct WriteWhileUnloading : test::RunRecorder {
    void EventArchiveProgress(int32_t pct, const std::string& msg, const CLoadArchiveEntry* entry,
                              int32_t n, int32_t k, int64_t bytes, bool& cancel) override {
        test::RunRecorder::EventArchiveProgress(pct, msg, entry, n, k, bytes, cancel);
        if (msg != "*" || tried) return;
        tried = true;
        written = write();
    }
    std::function<bool()> write;
    bool tried = false, written = false;
};

class ArchiveBesideWriter : public test::ArchiveRunTest {
  protected:
    /// The rows of the archive's member `name`.
    long MemberRows(const std::string& name) {
        CZipArchiver zip;
        zip.SetZipFilename((archive.path() / "TAVOArchive_20050101_20050228_1.zip").string());
        std::string bytes;
        EXPECT_EQ(zip.ReadMember(name, bytes), 0) << name;
        long rows = 0;
        for (std::size_t at = bytes.find("\r\n"); at != std::string::npos;
             at = bytes.find("\r\n", at + 2))
            ++rows;
        return rows;
    }
};

TEST_P(ArchiveBesideWriter, AnotherProgramWritesWhileTheRunUnloadsAndThePurgeSeesIt) {
    conn->BeginTrans();
    std::vector<CLoadArchiveEntry> list = {AddLoad(1, "Detail", 2500, 1),
                                           AddLoad(2, "Summary", 300, 2)};
    for (int uid = 1; uid <= 400; ++uid)
        conn->Execute(
            "INSERT INTO TAVOSummaryToDetail (SummaryLoadTrackingUID, DetailUID) VALUES (2, " +
            std::to_string(uid) + ")");
    conn->CommitTrans();
    const std::string change = "DELETE FROM TAVODetail WHERE LoadTrackingUID=1 AND DetailUID=7";

    std::unique_ptr<test::SqliteWriter> sqlite;
    std::shared_ptr<ado::Connection> server;
    WriteWhileUnloading events;
    if (GetParam() == test::DbKind::SQLite) {
        sqlite = std::make_unique<test::SqliteWriter>(db->File());
        events.write = [&] { return sqlite->Write(change); };
    } else {
        server = db->Open();
        server->Execute("SET lock_timeout = 200");
        events.write = [&] {
            try {
                server->Execute(change);
                return true;
            } catch (const std::exception&) {
                return false;
            }
        };
    }
    run.SetEvents(&events);

    EXPECT_FALSE(run.ArchiveLoadsByEntryList(list, true));
    ASSERT_TRUE(events.tried);
    EXPECT_TRUE(events.written) << "the other program's change waited for the run";
    EXPECT_EQ(run.LastErrorMessage(),
              "Load #1 changed after it was archived: 2500 rows archived, 2499 in the database; "
              "it was not purged.");
    EXPECT_EQ(Rows(1), 2499);
    EXPECT_EQ(Rows(2), 300);
    EXPECT_EQ(Marked("DateArchived"), 2);
    EXPECT_EQ(Marked("DateDeleted"), 0);
    EXPECT_EQ(MemberRows("1.txt"), 2500) << "the rows as they were counted";
    EXPECT_EQ(MemberRows("2.txt"), 300);
    EXPECT_EQ(MemberRows("2_SummaryToDetail.txt"), 400);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ArchiveBesideWriter);

}  // namespace
}  // namespace tavo

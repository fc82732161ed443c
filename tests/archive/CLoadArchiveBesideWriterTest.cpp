// Another program writes to the database while an archive run unloads a
// load. On SQLite every transaction takes the database's write lock, and the
// run's transaction ends once the load's rows are counted and copied, before
// they are unloaded and compressed; on PostgreSQL the run's transaction holds
// no writer back. Either way the archive holds the rows as they were counted,
// and the purge that follows compares them with the rows of the database and
// leaves the load.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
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
    /// Archives the loads of `list` with purge while another program makes
    /// `change` (statements that it runs in one transaction) at the run's
    /// first progress of unloaded bytes; the run must fail, and the change
    /// must have been made while it ran. The run's text.
    std::string ArchiveAndPurgeBesideChange(std::vector<CLoadArchiveEntry>& list,
                                            const std::string& change) {
        WriteWhileUnloading events;
        ChangeWhileUnloading(events, change);
        EXPECT_FALSE(run.ArchiveLoadsByEntryList(list, true));
        EXPECT_TRUE(events.tried);
        EXPECT_TRUE(events.written) << "the other program's change waited for the run";
        run.SetEvents(&recorder);
        return run.LastErrorMessage();
    }
    void ChangeWhileUnloading(WriteWhileUnloading& events, const std::string& change) {
        if (GetParam() == test::DbKind::SQLite) {
            sqlite = std::make_unique<test::SqliteWriter>(db->File());
            events.write = [this, change] {
                return sqlite->Write("BEGIN IMMEDIATE; " + change + "; COMMIT");
            };
        } else {
            server = db->Open();
            server->Execute("SET lock_timeout = 200");
            events.write = [this, change] {
                try {
                    server->Execute("BEGIN; " + change + "; COMMIT");
                    return true;
                } catch (const std::exception&) {
                    return false;
                }
            };
        }
        run.SetEvents(&events);
    }
    /// The lines of the archive's member `name`.
    std::vector<std::string> MemberLines(const std::string& name) {
        CZipArchiver zip;
        zip.SetZipFilename((archive.path() / "TAVOArchive_20050101_20050228_1.zip").string());
        std::string bytes;
        EXPECT_EQ(zip.ReadMember(name, bytes), 0) << name;
        std::vector<std::string> lines;
        for (std::size_t from = 0, at = bytes.find("\r\n"); at != std::string::npos;
             from = at + 2, at = bytes.find("\r\n", from))
            lines.push_back(bytes.substr(from, at - from));
        return lines;
    }
    std::unique_ptr<test::SqliteWriter> sqlite;
    std::shared_ptr<ado::Connection> server;
    /// The rows of the archive's member `name`.
    long MemberRows(const std::string& name) { return static_cast<long>(MemberLines(name).size()); }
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
    EXPECT_EQ(ArchiveAndPurgeBesideChange(
                  list, "DELETE FROM TAVODetail WHERE LoadTrackingUID=1 AND DetailUID=7"),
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

// Another program changes the load's rows while the run unloads it, keeping
// their number: a row deleted and another added, or a value changed. The
// purge compares the rows themselves and leaves the load; the archive holds
// the rows as they were, the database the rows as they are, so that between
// them every row and every value is kept.
TEST_P(ArchiveBesideWriter, RowsChangedWhileTheRunUnloadsAreNotPurgedEvenWhenTheyAreAsMany) {
    struct Case {
        const char* name;
        std::string change;
        std::string kept;  // the row the database must still hold
    };
    const std::vector<Case> cases = {
        {"a row deleted and another added",
         "DELETE FROM TAVODetail WHERE LoadTrackingUID=1 AND DetailUID=7; "
         "INSERT INTO TAVODetail (LoadTrackingUID, DetailUID, DetailLine, RateCode) "
         "VALUES (1, 9999, 1, 'Added')",
         "DetailUID=9999 AND RateCode='Added'"},
        {"a value changed",
         "UPDATE TAVODetail SET RateCode='Changed' WHERE LoadTrackingUID=1 AND DetailUID=7",
         "DetailUID=7 AND RateCode='Changed'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conn->Execute("DELETE FROM TAVODetail");
        conn->Execute("DELETE FROM TAVOLoadTracking");
        for (const auto& file : std::filesystem::directory_iterator(archive.path()))
            std::filesystem::remove(file.path());
        conn->BeginTrans();
        std::vector<CLoadArchiveEntry> list = {AddLoad(1, "Detail", 2500, 1),
                                               AddLoad(2, "Detail", 10, 2)};
        conn->CommitTrans();
        EXPECT_EQ(ArchiveAndPurgeBesideChange(list, c.change),
                  "Load #1 changed after it was archived: its 2500 rows in the database are not "
                  "the 2500 rows archived; it was not purged.");
        // Not purged: the database holds the change, the archive the rows before it.
        EXPECT_EQ(Rows(1), 2500);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVODetail WHERE LoadTrackingUID=1 AND " + c.kept),
                  1);
        EXPECT_EQ(Marked("DateDeleted"), 0);
        EXPECT_EQ(Marked("DateArchived"), 2);
        const std::vector<std::string> lines = MemberLines("1.txt");
        EXPECT_EQ(lines.size(), 2500u);
        // Row 7 as it was before the change: DetailUID 7 and RateCode R'7, the
        // 2nd and 11th fields (a fixed-width column keeps its blanks).
        EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& line) {
                                    std::vector<std::string> fields;
                                    std::size_t from = 0;
                                    for (std::size_t at;
                                         (at = line.find('\t', from)) != std::string::npos;
                                         from = at + 1)
                                        fields.push_back(line.substr(from, at - from));
                                    return fields.size() > 10 && fields[1] == "7" &&
                                           fields[10].substr(
                                               0, fields[10].find_last_not_of(' ') + 1) == "R'7";
                                }),
                  1)
            << "the row as it was archived";
        EXPECT_EQ(Rows(2), 10) << "the run stops at the first load it leaves";
    }
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ArchiveBesideWriter);

}  // namespace
}  // namespace tavo

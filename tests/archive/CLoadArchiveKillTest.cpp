// A run killed at any of its steps leaves every load either in the database
// or in a complete, verified archive under its final name; two runs at once
// never share an archive. The runs are child processes that stop themselves
// at their n-th event, for every n in turn, and are killed there with
// SIGKILL: where they are killed is counted, not timed.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ArchiveRunFixture.h"
#include "archive/CLoadArchiveFileEntry.h"
#include "archive/CLoadArchiveMgrDB.h"
#include "archive/CZipArchiver.h"
#include "platform/CTableConfigOptions.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
using test::Names;
using test::ShellStatus;

class ArchiveKill : public test::ArchiveRunTest {
  protected:
    /// Three loads (a summary load with links between two detail loads).
    /// The first is large enough that its unload and its restore raise
    /// events of their own (one per 1,000 rows), so that a run is also killed
    /// inside them.
    void Fill() {
        conn->Execute("DELETE FROM TAVODetail");
        conn->Execute("DELETE FROM TAVOSummary");
        conn->Execute("DELETE FROM TAVOSummaryToDetail");
        conn->Execute("DELETE FROM TAVOLoadTracking");
        AddLoad(1, "Detail", 40, 1);
        conn->Execute(test::InsertSeries(
            GetParam(), "TAVODetail (LoadTrackingUID, DetailUID, DetailLine, RateCode)", 40,
            kFirstLoadRows - 1, "1, n, 1, 'R' || CAST(n AS TEXT)"));
        AddLoad(2, "Summary", 30, 1);
        AddLoad(3, "Detail", 20, 2);
        for (int uid = 1; uid <= 5; ++uid)
            conn->Execute("INSERT INTO TAVOSummaryToDetail (SummaryLoadTrackingUID, DetailUID) "
                          "VALUES (2, " + std::to_string(uid) + ")");
    }
    static constexpr long kFirstLoadRows = 2500;
    static long Full(int id) { return id == 1 ? kFirstLoadRows : id == 2 ? 30 + 5 : 20; }
    long Held(int id) {
        return Rows(id) + Count("SELECT COUNT(*) FROM TAVOSummaryToDetail WHERE "
                                "SummaryLoadTrackingUID=" + std::to_string(id));
    }
    pid_t Start(const std::string& mode, const std::vector<std::string>& ids) {
        std::vector<std::string> args = {mode, db->ConnectionString(), archive.path().string(),
                                         work.path().string()};
        args.insert(args.end(), ids.begin(), ids.end());
        return test::StartRunChild(args);
    }
    static int Wait(pid_t pid) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        return status;
    }
    /// The rows of a load's data member (and its links) in an archive.
    long RowsInArchive(const std::string& name, int id) {
        CZipArchiver zip;
        zip.SetZipFilename((archive / name).string());
        long rows = 0;
        for (const std::string& member :
             {std::to_string(id) + ".txt", std::to_string(id) + "_SummaryToDetail.txt"}) {
            std::string bytes;
            if (zip.ReadMember(member, bytes) != 0) {
                if (member.find('_') == std::string::npos) return -1;
                continue;
            }
            for (std::size_t at = 0; (at = bytes.find("\r\n", at)) != std::string::npos; at += 2)
                ++rows;
        }
        return rows;
    }
    /// Every load wholly in the database, or purged, marked and in a final
    /// archive that is sound and holds all its rows; no final name holds a
    /// partial file.
    void CheckEveryLoadIsSomewhere(const std::string& when) {
        SCOPED_TRACE(when);
        for (const auto& name : Names(archive.path())) {
            if (name.size() > 4 && name.substr(name.size() - 4) == ".zip") {
                EXPECT_EQ(ShellStatus("unzip -tq " + (archive / name).string()), 0) << name;
            }
        }
        for (int id = 1; id <= 3; ++id) {
            const std::string where = " WHERE LoadTrackingUID=" + std::to_string(id);
            const long deleted =
                Count("SELECT COUNT(*) FROM TAVOLoadTracking" + where + " AND DateDeleted IS NOT NULL");
            if (deleted == 0) {
                EXPECT_EQ(Held(id), Full(id)) << "load " << id;
                continue;
            }
            EXPECT_EQ(Held(id), 0) << "load " << id;
            const auto location = test::Rows(
                conn, "SELECT ArchiveLocation FROM TAVOLoadTracking" + where);
            ASSERT_EQ(location.size(), 1u);
            const std::string name = location[0].substr(0, location[0].size() - 1);
            ASSERT_TRUE(fs::exists(archive / name)) << "load " << id << " in " << name;
            EXPECT_EQ(RowsInArchive(name, id), Full(id)) << "load " << id << " in " << name;
        }
    }
    /// Three runs at once on the three loads, each archiving and purging one:
    /// each succeeds, and each load is purged and in an archive of its own.
    void ThreeRunsAtOnce() {
        Fill();
        for (const auto& name : Names(archive.path())) fs::remove(archive / name);
        const std::vector<pid_t> runs = {Start("archive", {"1"}), Start("archive", {"2"}),
                                         Start("archive", {"3"})};
        for (const pid_t pid : runs) EXPECT_EQ(Wait(pid), 0) << "a run failed";
        CheckEveryLoadIsSomewhere("three runs");
        EXPECT_EQ(Marked("DateDeleted"), 3) << "every load was purged";
        EXPECT_EQ(Names(archive.path()).size(), 3u);
    }
    /// Runs `mode` over the three loads in a child that stops itself at its
    /// `event`-th event, and kills it there: true. False when the run ended
    /// before that event; `status` then gets its wait status.
    bool KillAtEvent(const std::string& mode, long event, int& status) {
        std::vector<std::string> args = {"--stop-at=" + std::to_string(event),
                                         mode,
                                         db->ConnectionString(),
                                         archive.path().string(),
                                         work.path().string(),
                                         "1",
                                         "2",
                                         "3"};
        const pid_t pid = test::StartRunChild(args);
        status = 0;
        EXPECT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
        if (!WIFSTOPPED(status)) return false;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return true;
    }
    /// More events than a run of three loads raises.
    static constexpr long kMostEvents = 200;
};

TEST_P(ArchiveKill, AnArchiveRunKilledAnywhereLosesNoLoad) {
    long event = 1;
    for (;; ++event) {
        ASSERT_LT(event, kMostEvents) << "the run does not end";
        Fill();
        for (const auto& name : Names(archive.path())) fs::remove(archive / name);
        int status = 0;
        const bool killed = KillAtEvent("archive", event, status);
        CheckEveryLoadIsSomewhere(killed ? "killed at event " + std::to_string(event)
                                         : "not killed");
        if (!killed) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run failed";
            EXPECT_EQ(Marked("DateDeleted"), 3) << "every load was purged";
            break;
        }
        // The next run removes what the killed one left.
        conn->Execute("DELETE FROM TAVOLoadTracking WHERE LoadTrackingUID=4");
        std::vector<CLoadArchiveEntry> next = {AddLoad(4, "Detail", 1, 3)};
        ASSERT_TRUE(run.ArchiveLoadsByEntryList(next, false)) << run.LastErrorMessage();
        EXPECT_TRUE(Names(work.path()).empty());
        for (const auto& name : Names(archive.path()))
            EXPECT_EQ(name.find(".partial"), std::string::npos) << name;
        conn->Execute("DELETE FROM TAVODetail WHERE LoadTrackingUID=4");
    }
    EXPECT_GT(event, 20) << "the run was killed at fewer steps than it has";
}

TEST_P(ArchiveKill, ARestoreRunKilledAnywhereRestoresEachLoadWhollyOrNotAtAll) {
    Fill();
    const auto before = test::Rows(conn, "SELECT * FROM TAVODetail");
    std::vector<CLoadArchiveEntry> listed;
    {
        CLoadArchiveMgrDB mgr;
        mgr.SetAdoConnectionRef(conn);
        mgr.SetConfigSettingsRef(settings.get());
        ASSERT_TRUE(mgr.GetFilteredLoadList("", vb::Date::NoDate(), vb::Date::NoDate(), true, true,
                                            true, true, false, listed));
    }
    ASSERT_TRUE(run.ArchiveLoadsByEntryList(listed, true)) << run.LastErrorMessage();
    long event = 1;
    for (;; ++event) {
        ASSERT_LT(event, kMostEvents) << "the run does not end";
        ASSERT_TRUE(run.PurgeLoadsByEntryList(listed)) << run.LastErrorMessage();
        int status = 0;
        const bool killed = KillAtEvent("restore", event, status);
        SCOPED_TRACE(killed ? "killed at event " + std::to_string(event) : "not killed");
        for (int id = 1; id <= 3; ++id) {
            const long live = Count("SELECT COUNT(*) FROM TAVOLoadTracking WHERE LoadTrackingUID=" +
                                    std::to_string(id) + " AND DateDeleted IS NULL");
            EXPECT_EQ(Held(id), live == 1 ? Full(id) : 0) << "load " << id;
        }
        if (killed) continue;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the run failed";
        for (int id = 1; id <= 3; ++id) EXPECT_EQ(Held(id), Full(id)) << "load " << id;
        break;
    }
    EXPECT_GT(event, 5) << "the run was killed at fewer steps than it has";
    // A last restore brings back what is missing, every row as it was.
    recorder = test::RunRecorder{};
    run.RestoreLoadsByEntryList(listed);
    EXPECT_TRUE(Names(work.path()).empty());
    EXPECT_EQ(test::Rows(conn, "SELECT * FROM TAVODetail"), before);
    for (int id = 1; id <= 3; ++id) EXPECT_EQ(Held(id), Full(id));
}

TEST_P(ArchiveKill, TwoRunsAtOnceGetTwoArchives) {
    Fill();
    // Loads 1 and 2 span the same days: both runs want the same name.
    const pid_t first = Start("archive", {"1"});
    const pid_t second = Start("archive", {"2"});
    EXPECT_EQ(Wait(first), 0);
    EXPECT_EQ(Wait(second), 0);
    CheckEveryLoadIsSomewhere("two runs");
    const auto names = Names(archive.path());
    ASSERT_EQ(names.size(), 2u);
    EXPECT_NE(names[0], names[1]);
}

// Three runs at once, each archiving and purging a load of its own, round
// after round: every run succeeds (on SQLite each waits for the others'
// write lock, whatever it read first), each load is purged and in its own
// archive.
TEST_P(ArchiveKill, ThreeRunsAtOnceAllSucceed) {
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ThreeRunsAtOnce();
    }
}

// Three first runs at once on a database that holds no identity yet (no row,
// or a row stored empty), round after round: the three archives name the
// one identity the database stores, the first stored; no run replaces it.
TEST_P(ArchiveKill, ThreeFirstRunsAtOnceNameOneIdentity) {
    const std::string option = CTableConfigOptions::ArchiveIdentityOption;
    for (int round = 0; round < 8; ++round) {
        const bool emptyRow = round % 2 == 1;
        SCOPED_TRACE("round " + std::to_string(round) + (emptyRow ? ", a row stored empty" : ""));
        conn->Execute("DELETE FROM TAVOConfigOptions WHERE PropertyName='" + option + "'");
        if (emptyRow)
            conn->Execute("INSERT INTO TAVOConfigOptions (PropertyName, PropertyValue, "
                          "PropertyDescription, PropertyType, Sequence) VALUES ('" +
                          option + "', '', '" + option + "', 1, 0)");
        ThreeRunsAtOnce();
        const auto stored = test::Rows(
            conn, "SELECT PropertyValue FROM TAVOConfigOptions WHERE PropertyName='" + option + "'");
        ASSERT_EQ(stored.size(), 1u);
        const std::string identity = stored[0].substr(0, stored[0].size() - 1);
        EXPECT_FALSE(identity.empty());
        for (const auto& name : Names(archive.path())) {
            CLoadArchiveFileEntry file;
            std::vector<CLoadArchiveEntry> entries;
            ASSERT_TRUE(file.InitializeFromFilename(archive.path().string(), name) &&
                        file.ArchiveEntries(entries))
                << name;
            EXPECT_EQ(file.DatabaseIdentity(), identity) << name;
        }
    }
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(ArchiveKill);

}  // namespace
}  // namespace tavo

// A purge on PostgreSQL holds no other writer back. Another process purges a
// large archived load and is held at its delete by a row lock of this test;
// meanwhile this process loads a file, which is stored at once, and adds a
// row to the load being purged, or changes one. The purge then deletes
// exactly the rows it compared with the archive: the row added meanwhile
// stays, and a row changed meanwhile makes it leave the load.
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "../feeds/DetailFiles.h"
#include "ArchiveRunFixture.h"
#include "ado/Connection.h"
#include "feeds/CTavoCBSLoad.h"
#include "testsupport/LockWaiter.h"

namespace tavo {
namespace {

constexpr long kRows = 20000;

class PurgeBesideLoad : public test::ArchiveRunTest {
  protected:
    /// Starts a purge of load 1 in another process; its standard error (the
    /// run's text on failure) goes to `errors`.
    pid_t StartPurge() {
        return test::StartRunChild(
            {"purge", db->ConnectionString(), archive.path().string(), work.path().string(), "1"},
            errors);
    }
    /// Archives load 1 (kRows rows, in the order of DetailUID), lets another
    /// program (`holder`) hold its first row, and starts its purge in another
    /// process, which compares the rows and then waits at its delete for that
    /// row; returns once it waits there. The purge's pid.
    pid_t HoldPurgeAtItsDelete() {
        std::vector<CLoadArchiveEntry> list = {AddLoad(1, "Detail", 0, 1)};
        conn->Execute(test::InsertSeries(
            GetParam(), "TAVODetail (LoadTrackingUID, DetailUID, DetailLine, RateCode)", 1, kRows,
            "1, n, 1, 'R' || CAST(n AS TEXT)"));
        EXPECT_TRUE(run.ArchiveLoadsByEntryList(list, /*purge=*/false)) << run.LastErrorMessage();
        holder = db->Open();
        holder->BeginTrans();
        holder->Execute(
            "SELECT DetailUID FROM TAVODetail WHERE LoadTrackingUID=1 AND DetailUID=1 FOR UPDATE");
        const pid_t purge = StartPurge();
        EXPECT_GT(purge, 0);
        EXPECT_TRUE(test::WaitUntilWaitingOrEnded(GetParam(), *holder, purge));
        EXPECT_TRUE(test::WaitsForLock(GetParam(), *holder, purge)) << "the purge ended early";
        return purge;
    }
    /// Lets the held row go and waits for the purge; its exit status.
    int EndPurge(pid_t purge) {
        holder->CommitTrans();
        int status = 0;
        EXPECT_EQ(::waitpid(purge, &status, 0), purge);
        EXPECT_TRUE(WIFEXITED(status));
        return WEXITSTATUS(status);
    }
    std::shared_ptr<ado::Connection> holder;
    /// What the purge wrote to its standard error.
    std::string Errors() const {
        std::ifstream in(errors);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string errors = (work.path() / "purge.err").string();
};

TEST_P(PurgeBesideLoad, ALoadDuringThePurgeIsStoredAtOnceAndARowAddedMeanwhileStays) {
    const pid_t purge = HoldPurgeAtItsDelete();

    // A load of another file, whose writes would wait for a purge that held
    // the table back until their time-out.
    conn->CommandTimeout(3);
    const std::string path = (work.path() / "detail.txt").string();
    test::WriteDetailFile(path, 120, 2);
    CTavoCBSLoad loader;
    loader.SetAdoConnectionRef(conn);
    loader.SetConfigSettingsRef(settings.get());
    loader.SetFileName(path);
    loader.LoadGroupBegin();
    const bool loaded = loader.LoadFileFromCBS(EAdminLoadCBS_Detail);
    loader.LoadGroupEnd();
    EXPECT_TRUE(loaded) << loader.LastErrorMessage();
    // A row added to the load being purged.
    EXPECT_NO_THROW(
        conn->Execute("INSERT INTO TAVODetail (LoadTrackingUID, DetailUID, "
                      "DetailLine, RateCode) VALUES (1, 999999, 1, 'Added')"));
    EXPECT_TRUE(test::WaitsForLock(GetParam(), *holder, purge)) << "the purge went on meanwhile";

    EXPECT_EQ(EndPurge(purge), 0) << "the purge failed: " << Errors();

    EXPECT_EQ(
        test::Rows(conn, "SELECT DetailUID, RateCode FROM TAVODetail WHERE LoadTrackingUID=1"),
        std::vector<std::string>{"999999|Added|"})
        << "the purge deleted the rows it compared, and only those";
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOLoadTracking WHERE LoadTrackingUID=1 AND "
                    "DateDeleted IS NOT NULL"),
              1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVODetail WHERE LoadTrackingUID<>1"), 240)
        << "the other load is stored";
}

// Another program changes a row of the load after the purge compared the
// rows (the last row, which the held delete has not reached), or writes it
// with the values it has: the delete fails rather than take the row written,
// and the whole load stays, with a text that says why.
TEST_P(PurgeBesideLoad, ARowChangedWhileThePurgeIsHeldLeavesTheLoadWithAText) {
    for (const char* value : {"'Changed'", "RateCode"}) {
        SCOPED_TRACE(value);
        conn->Execute("DELETE FROM TAVODetail");
        conn->Execute("DELETE FROM TAVOLoadTracking");
        const pid_t purge = HoldPurgeAtItsDelete();
        conn->CommandTimeout(3);
        EXPECT_NO_THROW(conn->Execute("UPDATE TAVODetail SET RateCode=" + std::string(value) +
                                      " WHERE LoadTrackingUID=1 AND DetailUID=" +
                                      std::to_string(kRows)));
        EXPECT_EQ(EndPurge(purge), 1);
        EXPECT_EQ(Errors(),
                  "Load #1 was changed by another program while it was purged; it was not "
                  "purged.\n");
        EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVODetail WHERE LoadTrackingUID=1"), kRows);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVODetail WHERE RateCode='Changed'"),
                  value[0] == '\'' ? 1 : 0);
        EXPECT_EQ(Marked("DateDeleted"), 0);
    }
}

// Another program keeps a row of the load, or its registry row, locked past
// the stored command time-out: the purge gives up with a sentence that says
// so, not the driver's text of a time-out, and the load stays whole.
TEST_P(PurgeBesideLoad, GivesUpOnARowKeptLockedWithTheSentence) {
    std::vector<CLoadArchiveEntry> list = {AddLoad(1, "Detail", 0, 1)};
    conn->Execute(test::InsertSeries(
        GetParam(), "TAVODetail (LoadTrackingUID, DetailUID, DetailLine, RateCode)", 1, 100,
        "1, n, 1, 'R' || CAST(n AS TEXT)"));
    ASSERT_TRUE(run.ArchiveLoadsByEntryList(list, /*purge=*/false)) << run.LastErrorMessage();
    conn->Execute("UPDATE TAVOConfig SET DBConnectionTimeout=2");
    conn->CommandTimeout(2);
    for (const char* lock :
         {"SELECT DetailUID FROM TAVODetail WHERE LoadTrackingUID=1 AND DetailUID=50 FOR UPDATE",
          "UPDATE TAVOLoadTracking SET SourceFeed=SourceFeed WHERE LoadTrackingUID=1"}) {
        SCOPED_TRACE(lock);
        holder = db->Open();
        holder->BeginTrans();
        holder->Execute(lock);
        EXPECT_FALSE(run.PurgeLoadsByEntryList(list));
        holder->CommitTrans();
        EXPECT_EQ(run.LastErrorMessage(),
                  "Another program kept the database locked for writing longer than the data "
                  "source's timeout; Load #1 was not purged. Purge it again when that program "
                  "has finished.");
        EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVODetail WHERE LoadTrackingUID=1"), 100);
        EXPECT_EQ(Marked("DateDeleted"), 0);
    }
}

// Another program changes the load's registry row (as an archive run that
// records an archive of it does) while the purge waits to begin with it: the
// purge begins again from the moment after that change, and purges the load.
TEST_P(PurgeBesideLoad, ARegistryRowChangedAsThePurgeBeginsIsReadAgain) {
    std::vector<CLoadArchiveEntry> list = {AddLoad(1, "Detail", 0, 1)};
    conn->Execute(test::InsertSeries(
        GetParam(), "TAVODetail (LoadTrackingUID, DetailUID, DetailLine, RateCode)", 1, 100,
        "1, n, 1, 'R' || CAST(n AS TEXT)"));
    ASSERT_TRUE(run.ArchiveLoadsByEntryList(list, /*purge=*/false)) << run.LastErrorMessage();
    holder = db->Open();
    holder->BeginTrans();
    holder->Execute("UPDATE TAVOLoadTracking SET SourceFeed=SourceFeed WHERE LoadTrackingUID=1");
    const pid_t purge = StartPurge();
    ASSERT_GT(purge, 0);
    EXPECT_TRUE(test::WaitUntilWaitingOrEnded(GetParam(), *holder, purge));
    EXPECT_TRUE(test::WaitsForLock(GetParam(), *holder, purge)) << "the purge ended early";
    EXPECT_EQ(EndPurge(purge), 0) << Errors();
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVODetail WHERE LoadTrackingUID=1"), 0);
    EXPECT_EQ(Marked("DateDeleted"), 1);
}

INSTANTIATE_TEST_SUITE_P(Db, PurgeBesideLoad, testing::Values(test::DbKind::PostgreSQL),
                         test::DbKindParamName());

}  // namespace
}  // namespace tavo

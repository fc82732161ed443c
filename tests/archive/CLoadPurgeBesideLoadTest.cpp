// A purge on PostgreSQL holds no other writer back. Another process purges a
// large archived load and is held at its delete by a row lock of this test;
// meanwhile this process loads a file, which is stored at once, and adds a
// row to the load being purged. The purge then deletes exactly the rows it
// compared with the archive: the row added meanwhile stays.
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
        return test::StartRunChild({"purge", db->ConnectionString(), archive.path().string(),
                                    work.path().string(), "1"},
                                   errors);
    }
    /// What the purge wrote to its standard error.
    std::string Errors() const {
        std::ifstream in(errors);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::string errors = (work.path() / "purge.err").string();
};

TEST_P(PurgeBesideLoad, ALoadDuringThePurgeIsStoredAtOnceAndARowAddedMeanwhileStays) {
    std::vector<CLoadArchiveEntry> list = {AddLoad(1, "Detail", 0, 1)};
    conn->Execute(test::InsertSeries(GetParam(),
                                     "TAVODetail (LoadTrackingUID, DetailUID, DetailLine, RateCode)",
                                     1, kRows, "1, n, 1, 'R' || CAST(n AS TEXT)"));
    ASSERT_TRUE(run.ArchiveLoadsByEntryList(list, /*purge=*/false)) << run.LastErrorMessage();

    // Another program holds one row of the load, so that the purge, once it
    // has compared the rows, waits at its delete.
    const std::shared_ptr<ado::Connection> holder = db->Open();
    holder->BeginTrans();
    holder->Execute(
        "SELECT DetailUID FROM TAVODetail WHERE LoadTrackingUID=1 AND DetailUID=1 FOR UPDATE");
    const pid_t purge = StartPurge();
    ASSERT_GT(purge, 0);
    ASSERT_TRUE(test::WaitUntilWaitingOrEnded(GetParam(), *holder, purge));
    ASSERT_TRUE(test::WaitsForLock(GetParam(), *holder, purge)) << "the purge ended early";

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
    EXPECT_NO_THROW(conn->Execute("INSERT INTO TAVODetail (LoadTrackingUID, DetailUID, "
                                  "DetailLine, RateCode) VALUES (1, 999999, 1, 'Added')"));
    EXPECT_TRUE(test::WaitsForLock(GetParam(), *holder, purge)) << "the purge went on meanwhile";

    holder->CommitTrans();
    int status = 0;
    ASSERT_EQ(::waitpid(purge, &status, 0), purge);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the purge failed: " << Errors();

    EXPECT_EQ(test::Rows(conn, "SELECT DetailUID, RateCode FROM TAVODetail WHERE LoadTrackingUID=1"),
              std::vector<std::string>{"999999|Added|"})
        << "the purge deleted the rows it compared, and only those";
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOLoadTracking WHERE LoadTrackingUID=1 AND "
                    "DateDeleted IS NOT NULL"),
              1);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVODetail WHERE LoadTrackingUID<>1"), 240)
        << "the other load is stored";
}

INSTANTIATE_TEST_SUITE_P(Db, PurgeBesideLoad, testing::Values(test::DbKind::PostgreSQL),
                         test::DbKindParamName());

}  // namespace
}  // namespace tavo

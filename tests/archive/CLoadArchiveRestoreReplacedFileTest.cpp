// A restore on SQLite whose database file another program replaces while the
// restore commits: its rows go into the file that was replaced, and the run
// says so instead of success.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ArchiveRunFixture.h"
#include "platform/MAdoHelper.h"
#include "testsupport/OtherProcessLock.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;

/// The run's events, which run `during` once, when the restore first reports
/// the progress of a load's rows (inside the load's transaction, after each
/// thousand rows).
struct DuringRestore : test::RunRecorder {
    void EventRestoreProgress(int32_t pct, const std::string& msg, const CLoadArchiveEntry* entry,
                              int32_t n, int32_t k, bool& cancel) override {
        if (pct < 0 && during) std::exchange(during, nullptr)();
        RunRecorder::EventRestoreProgress(pct, msg, entry, n, k, cancel);
    }
    std::function<void()> during;
};

class RestoreOnReplacedFile : public test::ArchiveRunTest {};

// Load 1 (1,000 rows) is archived and purged; while its restore commits, another program
// puts a copy of the database file as it was before the restore in the file's
// place (its read transaction holds the commit back until then). The run
// fails with where the rows went, names no load restored, and the database
// file in use holds none of the load's rows.
TEST_P(RestoreOnReplacedFile, AFileReplacedWhileTheRestoreCommitsIsNoSuccess) {
    std::vector<CLoadArchiveEntry> list = {AddLoad(1, "Detail", 0, 2)};
    conn->Execute(test::InsertSeries(
        GetParam(), "TAVODetail (LoadTrackingUID, DetailUID, DetailLine, RateCode)", 1, 1000,
        "1, n, 1, 'R'"));
    ASSERT_TRUE(run.ArchiveLoadsByEntryList(list, true)) << run.LastErrorMessage();
    ASSERT_EQ(Rows(1), 0);
    const std::vector<CLoadArchiveEntry> archived =
        test::EntriesOf(archive.path(), list[0].ArchiveLocation());
    ASSERT_EQ(archived.size(), 1u);
    std::vector<CLoadArchiveEntry> restoring = archived;

    const fs::path copy = db->File().parent_path() / "copy.db";
    fs::copy_file(db->File(), copy);
    std::unique_ptr<test::OtherProcessLock> replacing;
    DuringRestore events;
    events.during = [&] {
        replacing = std::make_unique<test::OtherProcessLock>(*db, "TAVOLoadTracking", copy);
    };
    run.SetEvents(&events);
    EXPECT_FALSE(run.RestoreLoadsByEntryList(restoring));
    ASSERT_TRUE(replacing) << "the restore loaded no rows";
    replacing->Release();
    EXPECT_FALSE(fs::exists(copy)) << "the other program replaced the file";
    const std::string error = run.LastErrorMessage();
    EXPECT_NE(error.find("The restore of load #1 was committed into the database file this "
                         "connection opened"),
              std::string::npos)
        << error;
    EXPECT_NE(error.find(db->File().string()), std::string::npos) << error;
    EXPECT_NE(MAdoHelper::LostConnectionAdvice(error), "") << error;
    EXPECT_EQ(run.RestoredLoads(), std::vector<int32_t>{});

    conn = db->Open();  // the fixture's connection shared the replaced file's session
    EXPECT_EQ(Rows(1), 0);
    EXPECT_EQ(Marked("DateDeleted"), 1) << "the registry in use still has the load purged";
}

INSTANTIATE_TEST_SUITE_P(Db, RestoreOnReplacedFile, testing::Values(test::DbKind::SQLite),
                         test::DbKindParamName());

}  // namespace
}  // namespace tavo

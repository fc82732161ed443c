// An archive run on SQLite copies each load's rows into the connection's
// temporary database, which SQLite keeps in its temporary storage (a file of
// the folder SQLITE_TMPDIR or TMPDIR names). A copy that does not fit there
// ends the run with a text that says so, and the space of the copies is
// given back at once.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ArchiveRunFixture.h"
#include "ado/Connection.h"

namespace tavo {
namespace {

using test::Names;

/// Makes SQLite's temporary storage small as the unload of the run's second
/// load begins, once: SQLite's own limit of the temporary database's size
/// (`max_page_count`), which a copy past it meets with the very failure a
/// full folder gives ("database or disk is full", 13).
struct SmallTemporaryStorage : test::RunRecorder {
    void EventArchiveProgress(int32_t pct, const std::string& msg, const CLoadArchiveEntry* entry,
                              int32_t n, int32_t k, int64_t bytes, bool& cancel) override {
        test::RunRecorder::EventArchiveProgress(pct, msg, entry, n, k, bytes, cancel);
        if (msg != "Unloading from database..." || k != 1 || made) return;
        made = true;
        conn->Execute("PRAGMA temp.max_page_count = 8");
    }
    std::shared_ptr<ado::Connection> conn;
    bool made = false;
};

class ArchiveTemporaryStorage : public test::ArchiveRunTest {
  protected:
    /// The pages of the connection's temporary database: the space it holds.
    long TemporaryPages() { return Count("PRAGMA temp.page_count"); }
};

// The first load's copy fits; the second, larger one fills the temporary
// storage. The run fails saying that SQLite's temporary storage is full and
// how to go on, nothing is archived or purged, and the temporary database
// holds no page afterwards (the copy of the first load no longer keeps its
// space either). With room again (the limit went with the temporary
// database), the same loads are archived.
TEST_P(ArchiveTemporaryStorage, ACopyThatFillsItSaysSoAndItsSpaceIsGivenBackAtOnce) {
    SmallTemporaryStorage small;
    small.conn = conn;
    run.SetEvents(&small);
    conn->BeginTrans();
    std::vector<CLoadArchiveEntry> list = {AddLoad(1, "Detail", 200, 1),
                                           AddLoad(2, "Detail", 3000, 2)};
    conn->CommitTrans();

    EXPECT_FALSE(run.ArchiveLoadsByEntryList(list, true));
    const std::string& text = run.LastErrorMessage();
    EXPECT_EQ(text.rfind("Load #2 could not be archived: SQLite's temporary storage", 0), 0u)
        << text;
    EXPECT_NE(text.find(" is full."), std::string::npos) << text;
    EXPECT_NE(text.find("SQLITE_TMPDIR"), std::string::npos) << text;
    EXPECT_EQ(TemporaryPages(), 0) << "the copies' space is given back";
    EXPECT_EQ(Rows(1) + Rows(2), 3200);
    EXPECT_EQ(Marked("DateArchived"), 0);
    EXPECT_TRUE(Names(archive.path()).empty());
    EXPECT_TRUE(Names(work.path()).empty());

    ASSERT_TRUE(run.ArchiveLoadsByEntryList(list, true)) << run.LastErrorMessage();
    EXPECT_EQ(Rows(1) + Rows(2), 0);
    EXPECT_EQ(Marked("DateArchived"), 2);
    EXPECT_EQ(TemporaryPages(), 0);
}

INSTANTIATE_TEST_SUITE_P(Db, ArchiveTemporaryStorage, ::testing::Values(test::DbKind::SQLite),
                         test::DbKindParamName());

}  // namespace
}  // namespace tavo

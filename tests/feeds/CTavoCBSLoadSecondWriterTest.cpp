// A server load while another program writes to the same database.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "DetailFiles.h"
#include "FeedLines.h"
#include "UsageFixture.h"
#include "feeds/CTavoCBSLoad.h"
#include "feeds/ICBSLoadEvents.h"
#include "testsupport/LockWaiter.h"
#include "testsupport/SqliteWriter.h"
#include "testsupport/TempDir.h"
#include "usage/CTableLoadTracking.h"
#include "vb/OleDate.h"

namespace tavo {
namespace {

constexpr const char* kWaiting = "Waiting for another program to finish writing to the database...";

/// Records the status texts; runs `onStatus` on each before recording it.
class Events : public ICBSLoadEvents {
  public:
    void SummaryDuplicateData(vb::Date, vb::Date, const std::string&, bool&) override {}
    void DetailDuplicateData(vb::Date, vb::Date, const std::string&, bool&) override {}
    void PercentDone(long, bool&) override {}
    void StatusMessage(const std::string& Msg) override {
        if (onStatus) onStatus(Msg);
        messages.push_back(Msg);
    }
    bool Saw(const std::string& text) const {
        return std::find(messages.begin(), messages.end(), text) != messages.end();
    }

    std::function<void(const std::string&)> onStatus;
    std::vector<std::string> messages;
};

/// What a registration left by a failed load would be, the next refresh of
/// the registry removes; no registration and no usage row may stay.
void ExpectNothingLeft(const std::shared_ptr<ado::Connection>& conn, CConfigSettings* settings) {
    CTableLoadTracking registry;
    registry.SetAdoConnectionRef(conn);
    registry.SetConfigSettingsRef(settings);
    long removed = 0;
    ASSERT_TRUE(registry.RemoveAbandonedLoads(removed)) << registry.LastErrorMessage();
    EXPECT_EQ(test::Rows(conn, "SELECT COUNT(*) FROM TAVOLoadTracking"),
              std::vector<std::string>{"0|"});
    EXPECT_EQ(test::Rows(conn, "SELECT COUNT(*) FROM TAVODetail"), std::vector<std::string>{"0|"});
}

class LoadBesideWriter : public test::UsageTest {
  protected:
    void SetUp() override {
        test::UsageTest::SetUp();
        if (IsSkipped()) return;
        loader.SetAdoConnectionRef(conn);
        loader.SetConfigSettingsRef(settings.get());
        loader.SetEvents(&events);
        other = std::make_unique<test::SqliteWriter>(db->File());
        path = (dir / "detail.txt").string();
        test::WriteDetailFile(path, 120, 2);
        LockTimeout(10000);
    }
    void TearDown() override {
        other.reset();
        test::UsageTest::TearDown();
    }

    bool Load() {
        loader.SetFileName(path);
        loader.SetUseBulkLoad(true);
        loader.LoadGroupBegin();  // as the load window: the load says what failed
        const bool loaded = loader.LoadFileFromCBS(EAdminLoadCBS_Detail);
        loader.LoadGroupEnd();
        return loaded;
    }
    /// Opens the database again with a driver that waits at most
    /// `milliseconds` for a lock (the data source's Timeout).
    void LockTimeout(int milliseconds) {
        const std::string text =
            db->ConnectionString() + ";Timeout=" + std::to_string(milliseconds);
        conn->Close();
        settings = std::make_shared<CConfigSettings>();
        settings->SetConnectionString(text);
        conn = std::make_shared<ado::Connection>();
        conn->Open(text);
        loader.SetAdoConnectionRef(conn);
        loader.SetConfigSettingsRef(settings.get());
    }
    long Registered() { return Count("SELECT COUNT(*) FROM TAVOLoadTracking"); }
    long DetailRows() { return Count("SELECT COUNT(*) FROM TAVODetail"); }

    test::TempDir dir;
    std::string path;
    Events events;
    CTavoCBSLoad loader;
    std::unique_ptr<test::SqliteWriter> other;
};

// The other program holds the write lock when the load starts, or takes it
// between the registration and the load's transaction; once the load has
// said that it waits, the other program lets go as soon as the load waits
// for it. The load waits for it, says so, and loads everything.
TEST_P(LoadBesideWriter, WaitsForAWriterThatFinishesAndSaysSo) {
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "locked when the load starts" : "locked before the first batch");
        conn->Execute("DELETE FROM TAVODetail");
        conn->Execute("DELETE FROM TAVOLoadTracking");
        events.messages.clear();
        if (atStart) {
            ASSERT_TRUE(other->Take());
        }
        bool letGoArmed = false;
        events.onStatus = [&](const std::string& text) {
            if (text == kWaiting && !std::exchange(letGoArmed, true)) other->ReleaseOnceWaitedFor();
            if (atStart || text != "Loading records using bulk load...") return;
            ASSERT_TRUE(other->Take());
        };
        ASSERT_TRUE(Load()) << loader.LastErrorMessage();
        EXPECT_TRUE(events.Saw(kWaiting));
        EXPECT_EQ(DetailRows(), 240);
        EXPECT_EQ(Registered(), 1);
    }
}

// A writer that keeps the lock past the driver's timeout: the load fails with
// a sentence that says why, and leaves no row and no registration behind.
TEST_P(LoadBesideWriter, GivesUpOnAWriterThatKeepsTheLockAndLeavesNothing) {
    LockTimeout(1200);
    for (const bool atStart : {true, false}) {
        SCOPED_TRACE(atStart ? "locked when the load starts" : "locked before the first batch");
        events.messages.clear();
        events.onStatus = nullptr;
        if (atStart) {
            ASSERT_TRUE(other->Take());
        } else {
            events.onStatus = [&](const std::string& text) {
                if (text != "Loading records using bulk load...") return;
                ASSERT_TRUE(other->Take());
            };
        }
        EXPECT_FALSE(Load());
        const std::string error = loader.LastErrorMessage();
        EXPECT_EQ(error.rfind("Another program kept the database locked for writing", 0), 0u)
            << error;
        EXPECT_EQ(error.find("database is locked"), std::string::npos) << error;
        EXPECT_TRUE(events.Saw(kWaiting));
        other->Release();
        ExpectNothingLeft(conn, settings.get());
    }
    // The lock gone, the same file loads.
    events.onStatus = nullptr;
    ASSERT_TRUE(Load()) << loader.LastErrorMessage();
    EXPECT_EQ(DetailRows(), 240);
}

// An id taken from the table (no counter) whose row meets the lock: the
// registration fails once with the driver's reason instead of trying the
// next ids, each after a full timeout.
TEST_P(LoadBesideWriter, ARegistrationThatMeetsTheLockTriesNoOtherId) {
    LockTimeout(300);
    SetOption("NextLoadTrackingUID", "0");
    CTableLoadTracking registry;
    registry.SetAdoConnectionRef(conn);
    registry.SetConfigSettingsRef(settings.get());
    ASSERT_TRUE(other->Take());
    int32_t id = 0;
    EXPECT_FALSE(registry.AddLoad(id));
    EXPECT_NE(registry.LastErrorMessage().find("database is locked"), std::string::npos)
        << registry.LastErrorMessage();
    other->Release();
    EXPECT_EQ(Registered(), 0);
    ASSERT_TRUE(registry.AddLoad(id)) << registry.LastErrorMessage();
    EXPECT_EQ(id, 1);
}

INSTANTIATE_TEST_SUITE_P(Db, LoadBesideWriter, testing::Values(test::DbKind::SQLite),
                         test::DbKindParamName());

// On PostgreSQL another program keeps the detail table locked for writing
// past the load's time-out: the load fails with the same sentence as on
// SQLite, never the driver's text of a time-out, and leaves nothing behind.
class LoadBesideServerWriter : public test::UsageTest {};

TEST_P(LoadBesideServerWriter, GivesUpOnAWriterThatKeepsTheTableLockedWithTheSentence) {
    test::TempDir dir;
    const std::string path = (dir / "detail.txt").string();
    test::WriteDetailFile(path, 120, 2);
    const std::shared_ptr<ado::Connection> other = db->Open();
    other->BeginTrans();
    other->Execute("LOCK TABLE TAVODetail IN EXCLUSIVE MODE");
    conn->Execute("UPDATE TAVOConfig SET DBConnectionTimeout=2");
    CTavoCBSLoad loader;
    loader.SetAdoConnectionRef(conn);
    loader.SetConfigSettingsRef(settings.get());
    loader.SetFileName(path);
    loader.LoadGroupBegin();
    EXPECT_FALSE(loader.LoadFileFromCBS(EAdminLoadCBS_Detail));
    loader.LoadGroupEnd();
    const std::string error = loader.LastErrorMessage();
    EXPECT_EQ(error.rfind("Another program kept the database locked for writing longer than the "
                          "data source's timeout; nothing was loaded.",
                          0),
              0u)
        << error;
    EXPECT_EQ(error.find("canceling statement"), std::string::npos) << error;
    other->CommitTrans();
    ExpectNothingLeft(conn, settings.get());
}

// The connection opened before the time-out was stored (it has none); the
// load takes the time-out stored when it starts and gives up on the lock
// with the sentence. Should it wait without a limit, the other program lets
// go after a minute and the load succeeds, which fails the test.
TEST_P(LoadBesideServerWriter, TakesTheTimeOutStoredWhenTheLoadStarts) {
    test::TempDir dir;
    const std::string path = (dir / "detail.txt").string();
    test::WriteDetailFile(path, 120, 2);
    conn->CommandTimeout(0);
    conn->Execute("UPDATE TAVOConfig SET DBConnectionTimeout=2");
    const std::shared_ptr<ado::Connection> other = db->Open();
    other->BeginTrans();
    other->Execute("LOCK TABLE TAVODetail IN EXCLUSIVE MODE");
    std::mutex mutex;
    std::condition_variable ended;
    bool loadEnded = false;
    std::thread releaser([&] {
        std::unique_lock<std::mutex> lock(mutex);
        ended.wait_for(lock, std::chrono::minutes(1), [&] { return loadEnded; });
        other->CommitTrans();
    });
    CTavoCBSLoad loader;
    loader.SetAdoConnectionRef(conn);
    loader.SetConfigSettingsRef(settings.get());
    loader.SetFileName(path);
    loader.LoadGroupBegin();
    const bool loaded = loader.LoadFileFromCBS(EAdminLoadCBS_Detail);
    loader.LoadGroupEnd();
    {
        std::lock_guard<std::mutex> lock(mutex);
        loadEnded = true;
    }
    ended.notify_one();
    releaser.join();
    EXPECT_FALSE(loaded);
    EXPECT_EQ(loader.LastErrorMessage().rfind("Another program kept the database locked", 0), 0u)
        << loader.LastErrorMessage();
    EXPECT_EQ(conn->CommandTimeout(), 0) << "the connection keeps its own time-out";
    ExpectNothingLeft(conn, settings.get());
}

// Another program keeps a table locked past the command time-out that a step
// before the load's transaction needs: the counter of load groups or of load
// ids, the registry, or the summary table that the duplicate check reads
// (locked against readers too). The load fails with the same sentence as in
// its transaction, never the driver's text of a time-out or a text that
// blames the table's rights, and leaves nothing behind.
TEST_P(LoadBesideServerWriter, GivesUpOnALockBeforeItsTransactionWithTheSentence) {
    struct Case {
        const char* step;
        const char* lock;
        bool groupFirst;  // the load group is taken before the lock
        EAdminCBSLoadTypes kind;
    };
    const Case cases[] = {
        {"the load group's id", "LOCK TABLE TAVOConfigOptions IN EXCLUSIVE MODE", false,
         EAdminLoadCBS_Detail},
        {"the load's id", "LOCK TABLE TAVOConfigOptions IN EXCLUSIVE MODE", true,
         EAdminLoadCBS_Detail},
        {"the registration", "LOCK TABLE TAVOLoadTracking IN EXCLUSIVE MODE", true,
         EAdminLoadCBS_Detail},
        {"the duplicate check", "LOCK TABLE TAVOSummary IN ACCESS EXCLUSIVE MODE", true,
         EAdminLoadCBS_Summary},
    };
    test::TempDir dir;
    const std::string detail = (dir / "detail.txt").string();
    test::WriteDetailFile(detail, 120, 2);
    const std::string summary =
        dir.Write("summary.txt", test::SummaryLine("ACCT.1", "CPU", 150000) + "\r\n").string();
    conn->Execute("UPDATE TAVOConfig SET DBConnectionTimeout=2");
    conn->CommandTimeout(2);
    SetOption("NextLoadTrackingUID", "1");  // load ids from the counter
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        CTavoCBSLoad loader;
        loader.SetAdoConnectionRef(conn);
        loader.SetConfigSettingsRef(settings.get());
        loader.SetFileName(c.kind == EAdminLoadCBS_Summary ? summary : detail);
        if (c.groupFirst) {
            ASSERT_TRUE(loader.LoadGroupBegin()) << loader.LastErrorMessage();
        }
        const std::shared_ptr<ado::Connection> other = db->Open();
        other->BeginTrans();
        other->Execute(c.lock);
        if (!c.groupFirst) {
            EXPECT_FALSE(loader.LoadGroupBegin());
        }
        EXPECT_FALSE(loader.LoadFileFromCBS(c.kind));
        loader.LoadGroupEnd();
        other->CommitTrans();
        const std::string error = loader.LastErrorMessage();
        EXPECT_EQ(error.rfind("Another program kept the database locked for writing longer than "
                              "the data source's timeout; nothing was loaded.",
                              0),
                  0u)
            << error;
        for (const char* driver : {"canceling statement", "read-only"})
            EXPECT_EQ(error.find(driver), std::string::npos) << error;
        ExpectNothingLeft(conn, settings.get());
        EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOSummary"), 0);
    }
}

// The registration and the summary loader's duplicate check wait for another
// program's lock as long as the time-out stored when the load starts, not the
// connection's own (a minute here): 1 second, then the sentence (one wait of
// 1 second against 60; bound 30); with 0 stored they wait as long as the lock
// is held (here until the other program lets go 3 seconds after the load is
// seen waiting, three times the connection's own time-out) and the load goes
// on.
TEST_P(LoadBesideServerWriter, TheRegistrationAndTheDuplicateCheckWaitTheStoredTimeOut) {
    struct Case {
        const char* step;
        const char* lock;
        EAdminCBSLoadTypes kind;
    };
    const Case cases[] = {
        {"the registration", "LOCK TABLE TAVOLoadTracking IN EXCLUSIVE MODE", EAdminLoadCBS_Detail},
        {"the duplicate check", "LOCK TABLE TAVOSummary IN ACCESS EXCLUSIVE MODE",
         EAdminLoadCBS_Summary},
    };
    test::TempDir dir;
    const std::string detail = (dir / "detail.txt").string();
    test::WriteDetailFile(detail, 10, 2);
    const std::string summary =
        dir.Write("summary.txt", test::SummaryLine("ACCT.1", "CPU", 150000) + "\r\n").string();
    SetOption("NextLoadTrackingUID", "1");  // load ids from the counter
    using Clock = std::chrono::steady_clock;
    for (const Case& c : cases) {
        for (const long stored : {1L, 0L}) {
            SCOPED_TRACE(std::string(c.step) + ", stored " + std::to_string(stored));
            conn->Execute("UPDATE TAVOConfig SET DBConnectionTimeout=" + std::to_string(stored));
            conn->CommandTimeout(stored == 0 ? 1 : 60);
            CTavoCBSLoad loader;
            loader.SetAdoConnectionRef(conn);
            loader.SetConfigSettingsRef(settings.get());
            loader.SetFileName(c.kind == EAdminLoadCBS_Summary ? summary : detail);
            ASSERT_TRUE(loader.LoadGroupBegin()) << loader.LastErrorMessage();
            const std::shared_ptr<ado::Connection> other = db->Open();
            other->BeginTrans();
            other->Execute(c.lock);
            // Taken before the other program's release starts counting, so
            // that the load is seen to wait at least until then: it lets go
            // 3 seconds after the load is seen waiting for it.
            const auto start = Clock::now();
            std::thread releaser;
            if (stored == 0)
                releaser = std::thread([&other] {
                    EXPECT_TRUE(
                        test::WaitUntilThisProcessWaits(test::DbKind::PostgreSQL, other.get()))
                        << "the load did not wait for the lock";
                    std::this_thread::sleep_for(std::chrono::seconds(3));
                    other->CommitTrans();
                });
            const bool loaded = loader.LoadFileFromCBS(c.kind);
            const double waited = std::chrono::duration<double>(Clock::now() - start).count();
            loader.LoadGroupEnd();
            if (releaser.joinable()) {
                releaser.join();
            } else {
                other->CommitTrans();
            }
            const std::string error = loader.LastErrorMessage();
            if (stored == 0) {
                EXPECT_TRUE(loaded) << error;
                EXPECT_GE(waited, 2.5) << "the load waited for the lock";
            } else {
                EXPECT_FALSE(loaded);
                EXPECT_EQ(error.rfind("Another program kept the database locked for writing "
                                      "longer than the data source's timeout; nothing was loaded.",
                                      0),
                          0u)
                    << error;
                EXPECT_LT(waited, 30.0) << "far less than the connection's 60 seconds";
            }
            EXPECT_EQ(conn->CommandTimeout(), stored == 0 ? 1 : 60)
                << "the connection keeps its own time-out";
            conn->Execute("DELETE FROM TAVODetail");
            conn->Execute("DELETE FROM TAVOSummary");
            conn->Execute("DELETE FROM TAVOLoadTracking");
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Db, LoadBesideServerWriter, testing::Values(test::DbKind::PostgreSQL),
                         test::DbKindParamName());

}  // namespace
}  // namespace tavo

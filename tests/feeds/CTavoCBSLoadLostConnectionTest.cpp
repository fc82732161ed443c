// A server load on a connection the database has ended under the program:
// the load fails at once with the reason (a text of a lost connection, which
// the message box follows with how to connect anew) and spends no load id, however often
// it is tried again on that connection; a new connection loads under the next id.
// A load whose connection the database ends while it writes commits nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DetailFiles.h"
#include "UsageFixture.h"
#include "feeds/CTavoCBSLoad.h"
#include "feeds/ICBSLoadEvents.h"
#include "platform/MAdoHelper.h"
#include "testsupport/OtherProcessLock.h"
#include "testsupport/TempDir.h"

namespace tavo {
namespace {

/// Whether the box that shows `error` says how to connect anew: the text
/// says so (the sentence of a session the server ended), or the box adds it
/// to a failure of a lost connection (a replaced SQLite file, which the text
/// names).
bool SaysHowToConnectAnew(const std::string& error) {
    return error.find(MAdoHelper::LostConnectionText()) != std::string::npos ||
           !MAdoHelper::LostConnectionAdvice(error).empty();
}

/// Asks no question; keeps the status texts, and runs `during` once, when
/// the load reports that it has read half of its file.
class NoQuestions : public ICBSLoadEvents {
  public:
    void SummaryDuplicateData(vb::Date, vb::Date, const std::string&, bool&) override {}
    void DetailDuplicateData(vb::Date, vb::Date, const std::string&, bool&) override {}
    void PercentDone(long percent, bool&) override {
        if (during && percent >= 50) std::exchange(during, nullptr)();
    }
    void StatusMessage(const std::string& text) override {
        statuses.push_back(text);
        if (beforeCommit && text.rfind("Performing end-of-batch update", 0) == 0)
            std::exchange(beforeCommit, nullptr)();
    }

    std::function<void()> during;
    /// Runs once, when the load says that it commits.
    std::function<void()> beforeCommit;
    std::vector<std::string> statuses;
};

class LoadOnLostConnection : public test::UsageTest {
  protected:
    void SetUp() override {
        test::UsageTest::SetUp();
        if (IsSkipped()) return;
        path = (dir / "detail.txt").string();
        test::WriteDetailFile(path, 20, 2);
        SetOption("NextLoadTrackingUID", "10");
    }
    /// One load of the file on `on`, as the load window runs it.
    bool Load(const std::shared_ptr<ado::Connection>& on, std::string& error) {
        CTavoCBSLoad loader;
        loader.SetAdoConnectionRef(on);
        loader.SetConfigSettingsRef(settings.get());
        loader.SetEvents(&events);
        loader.SetFileName(path);
        loader.SetUseBulkLoad(true);
        loader.LoadGroupBegin();
        const bool loaded = loader.LoadFileFromCBS(EAdminLoadCBS_Detail);
        loader.LoadGroupEnd();
        error = loader.LastErrorMessage();
        host.clock->Advance(200);
        return loaded;
    }
    /// The database ends the session of `held`: on PostgreSQL the server
    /// ends it (as at a restart); on SQLite another file takes the database
    /// file's place (as a restore of the file does).
    void EndSessionOf(ado::Connection& held) {
        if (GetParam() == test::DbKind::PostgreSQL) {
            const std::string pid =
                vb::CStr(held.Execute("SELECT pg_backend_pid()")->Fields(0L).Value());
            ASSERT_TRUE(vb::CBool(conn->Execute("SELECT pg_terminate_backend(" + pid + ", 10000)")
                                      ->Fields(0L)
                                      .Value()));
            return;
        }
        const std::filesystem::path copy = db->File().parent_path() / "copy.db";
        std::filesystem::copy_file(db->File(), copy);
        std::filesystem::rename(copy, db->File());
        conn = db->Open();  // the fixture's connection shared the ended session
    }
    std::vector<std::string> LoadIds() {
        return test::Rows(conn, "SELECT LoadTrackingUID, TotalRecsLoaded FROM TAVOLoadTracking");
    }

    test::TempDir dir;
    std::string path;
    NoQuestions events;
};

TEST_P(LoadOnLostConnection, FailsAtOnceAndSpendsNoLoadId) {
    auto held = db->Open();
    std::string error;
    ASSERT_TRUE(Load(held, error)) << error;
    EXPECT_EQ(LoadIds(), std::vector<std::string>{"10|40|"});

    EndSessionOf(*held);
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE("load " + std::to_string(attempt) + " on the ended connection");
        EXPECT_FALSE(Load(held, error));
        EXPECT_TRUE(SaysHowToConnectAnew(error)) << "the reason\n" << error;
        EXPECT_TRUE(held->IsLost()) << error;
        EXPECT_EQ(Option("NextLoadTrackingUID"), "11") << "no load id spent";
        EXPECT_EQ(LoadIds(), std::vector<std::string>{"10|40|"});
    }

    // Connected anew, the next load takes the next id.
    auto anew = db->Open();
    ASSERT_TRUE(Load(anew, error)) << error;
    EXPECT_EQ(LoadIds(), (std::vector<std::string>{"10|40|", "11|40|"}));
    EXPECT_EQ(Option("NextLoadTrackingUID"), "12");
}

// Half-way through a load, after it has written rows of its transaction,
// the database ends its connection: on PostgreSQL the server ends the
// session; on SQLite another program puts a copy of the database file in its
// place, and the load's rows go on into the file that was replaced. The load
// fails as on a lost connection and reports nothing loaded: nothing of it is
// in the database, and a load on a new connection loads the file.
TEST_P(LoadOnLostConnection, ALoadWhoseConnectionIsLostWhileItWritesLoadsNothing) {
    path = (dir / "large.txt").string();
    test::WriteDetailFile(path, 1000, 2);  // flushed in batches of 500 rows
    auto held = db->Open();
    events.during = [&] { EndSessionOf(*held); };
    std::string error;
    EXPECT_FALSE(Load(held, error));
    EXPECT_FALSE(events.during) << "the database ended the connection during the load";
    EXPECT_TRUE(held->IsLost()) << error;
    if (GetParam() == test::DbKind::SQLite) {
        EXPECT_NE(error.find(db->File().string()), std::string::npos) << error;
        EXPECT_NE(MAdoHelper::LostConnectionAdvice(error), "") << error;
    }
    EXPECT_EQ(std::count(events.statuses.begin(), events.statuses.end(), "Loading complete."), 0);
    EXPECT_EQ(events.statuses.back(), "Loading failed.");
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVODetail"), 0);

    auto anew = db->Open();
    ASSERT_TRUE(Load(anew, error)) << error;
    EXPECT_EQ(LoadIds(), std::vector<std::string>{"11|2000|"});
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVODetail"), 2000);
}

TAVO_INSTANTIATE_DATABASE_TEST_BOTH(LoadOnLostConnection);

/// Loads on SQLite whose database file another program replaces.
class LoadOnReplacedFile : public LoadOnLostConnection {};

// While the load commits, another program puts a copy of the database file as
// it was before the load in the file's place (its read transaction holds the
// commit back until then): the load's rows go into the file that was
// replaced. The load says so and where its rows went, reports nothing loaded,
// and the database file in use holds nothing of it; a load on a new
// connection loads the file.
TEST_P(LoadOnReplacedFile, AFileReplacedWhileTheLoadCommitsIsNoSuccess) {
    auto held = db->Open();
    const std::filesystem::path copy = db->File().parent_path() / "copy.db";
    std::filesystem::copy_file(db->File(), copy);
    std::unique_ptr<test::OtherProcessLock> replacing;
    events.beforeCommit = [&] {
        replacing = std::make_unique<test::OtherProcessLock>(*db, "TAVOLoadTracking", copy);
    };
    std::string error;
    EXPECT_FALSE(Load(held, error));
    ASSERT_TRUE(replacing) << "the load did not commit";
    replacing->Release();
    EXPECT_FALSE(std::filesystem::exists(copy)) << "the other program replaced the file";
    EXPECT_TRUE(held->IsLost());
    EXPECT_NE(error.find("Load 10 was committed into the database file this connection opened"),
              std::string::npos)
        << error;
    EXPECT_NE(error.find(db->File().string()), std::string::npos) << error;
    EXPECT_NE(MAdoHelper::LostConnectionAdvice(error), "") << error;
    EXPECT_EQ(std::count(events.statuses.begin(), events.statuses.end(), "Loading complete."), 0);
    EXPECT_EQ(events.statuses.back(), "Loading failed.");

    conn = db->Open();  // the fixture's connection shared the replaced file's session
    EXPECT_EQ(LoadIds(), std::vector<std::string>{});
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVODetail"), 0);
    auto anew = db->Open();
    ASSERT_TRUE(Load(anew, error)) << error;
    EXPECT_EQ(LoadIds(), std::vector<std::string>{"10|40|"});
}

INSTANTIATE_TEST_SUITE_P(Db, LoadOnReplacedFile, testing::Values(test::DbKind::SQLite),
                         test::DbKindParamName());

}  // namespace
}  // namespace tavo

// An archive run on PostgreSQL reached over the network, whose server stops
// answering (a relay on the loopback address that is stopped, as a hung proxy
// or server host is: it takes the bytes, but nothing comes back): before the
// run, while it marks its loads archived, and while it deletes a load's rows.
// The statement that met the silence ends the run after one bounded wait,
// under the limit of its lock waits too (the stored time-out's lock wait,
// the time-out and 5 seconds), with its sentence, which the box follows with
// how to connect anew; nothing is marked or purged. Before the run, that
// statement is the settings' read on their own connection, as the run
// starts: the run ends there, and sends nothing on its own connection. The
// relay would go on by itself after a minute: a run that waited for it
// would succeed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ArchiveRunFixture.h"
#include "ado/AnswerWatch.h"
#include "ado/Connection.h"
#include "platform/MAdoHelper.h"
#include "testsupport/LoopbackRelay.h"
#include "testsupport/ServerSessions.h"

namespace tavo {
namespace {

/// Stops the relay at the first progress event whose text is `text` ("" for
/// none) and that names a load (the marking names each load as it marks it,
/// inside its transaction).
struct PausingRecorder : test::RunRecorder {
    explicit PausingRecorder(test::LoopbackRelay& r) : relay(r) {}
    void EventArchiveProgress(int32_t pct, const std::string& msg, const CLoadArchiveEntry* entry,
                              int32_t n, int32_t k, int64_t bytes, bool& cancel) override {
        test::RunRecorder::EventArchiveProgress(pct, msg, entry, n, k, bytes, cancel);
        if (!paused && !text.empty() && msg == text && entry != nullptr) Pause();
    }
    void Pause() {
        relay.Pause();
        paused = true;
    }
    double SecondsSincePause() const { return paused ? relay.SecondsSincePause() : 0.0; }
    test::LoopbackRelay& relay;
    std::string text;
    std::atomic<bool> paused{false};
};

class ArchiveOfUnansweringServer : public test::ArchiveRunTest {
  protected:
    void SetUp() override {
        test::ArchiveRunTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_GT(relay.Port(), 0);
    }
    void TearDown() override {
        relay.Resume();
        test::ArchiveRunTest::TearDown();
    }
    /// Lends the run a connection and a configuration object through the
    /// relay, both with the stored time-out `stored` (which the settings'
    /// own connection reads).
    void ThroughRelay(long stored = kStored) {
        conn->Execute("UPDATE TAVOConfig SET DBConnectionTimeout=" + std::to_string(stored));
        const std::string through =
            db->ConnectionString() + ";Servername=127.0.0.1;Port=" + std::to_string(relay.Port());
        held = std::make_shared<ado::Connection>();
        held->Open(through);
        held->CommandTimeout(stored);
        relayed = std::make_shared<CConfigSettings>();
        relayed->SetConnectionString(through);
        relayed->SetArchivePath(archive.path().string());
        ASSERT_TRUE(relayed->DBInfo());  // as the program's settings, which know their database
        run.SetAdoConnectionRef(held);
        run.SetConfigSettingsRef(relayed.get());
    }

    static constexpr long kStored = 4;
    test::LoopbackRelay relay{test::LoopbackRelay::TestServerSocket()};
    std::shared_ptr<ado::Connection> held;
    std::shared_ptr<CConfigSettings> relayed;
};

TEST_P(ArchiveOfUnansweringServer, TheStatementThatMeetsTheSilenceEndsTheRunWithItsSentence) {
    struct Case {
        const char* what;
        const char* at;  // the progress text at which the relay stops
        const char* sentence;
        double bound;  // the wait of the statement that meets the silence
        long marked;   // loads marked archived: the archive was recorded before the purge
    };
    const double plain = kStored + ado::AnswerWatch::kMarginSeconds;
    const double limited = 2 * kStored + ado::AnswerWatch::kMarginSeconds;
    const Case cases[] = {
        {"while the loads are marked archived", "Updating archive file table...",
         "The database server did not answer within 13 seconds (a wait of 4 seconds for another "
         "program's lock, the time-out of 4 seconds and 5 more).",
         limited, 0},
        {"while a load's rows are deleted", "DELETE",
         "The database server did not answer within 13 seconds (a wait of 4 seconds for another "
         "program's lock, the time-out of 4 seconds and 5 more).",
         limited, 1},
    };
    conn->Execute(
        "CREATE FUNCTION tavo_test_slow() RETURNS TRIGGER LANGUAGE plpgsql AS $$ BEGIN PERFORM "
        "pg_sleep(3); RETURN NULL; END $$");
    conn->Execute(
        "CREATE TRIGGER tavo_test_slow BEFORE DELETE ON TAVODetail FOR EACH STATEMENT EXECUTE "
        "FUNCTION tavo_test_slow()");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        conn->Execute("DELETE FROM TAVOLoadTracking");
        conn->Execute("DELETE FROM TAVODetail");
        for (const auto& file : std::filesystem::directory_iterator(archive.path()))
            std::filesystem::remove_all(file.path());
        std::vector<CLoadArchiveEntry> list = {AddLoad(1, "Detail", 3, 1)};
        ThroughRelay();
        const std::string pid = test::BackendPid(*held);
        PausingRecorder events(relay);
        events.text = c.at;
        run.SetEvents(&events);
        // The delete of the load's rows is seen running (a trigger holds it
        // for 3 seconds) by another session, which stops the relay then.
        std::thread watcher;
        std::atomic<bool> ended{false};
        if (events.text == "DELETE") {
            watcher = std::thread([&] {
                const auto other = db->Open();
                while (!ended && vb::CLng(other
                                              ->Execute("SELECT COUNT(*) FROM pg_stat_activity "
                                                        "WHERE state='active' AND query LIKE "
                                                        "'%DELETE FROM TAVODetail%' AND pid=" +
                                                        pid)
                                              ->Fields(0L)
                                              .Value()) == 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                if (!ended) events.Pause();
            });
        }
        const bool archived = run.ArchiveLoadsByEntryList(list, /*purge=*/true);
        ended = true;
        if (watcher.joinable()) watcher.join();
        const double waited = events.SecondsSincePause();
        relay.Resume();
        const std::string error = run.LastErrorMessage();
        ASSERT_TRUE(events.paused) << "the relay stopped\n" << error;
        EXPECT_FALSE(archived) << "the run waited for the relay to go on";
        EXPECT_NE(error.find(c.sentence), std::string::npos) << error;
        EXPECT_NE(MAdoHelper::LostConnectionAdvice(error), "") << error;
        // The delete ran for up to 3 seconds before the relay stopped.
        EXPECT_GE(waited, c.bound - (events.text == "DELETE" ? 4.0 : 1.0))
            << "the wait is not cut before its bound";
        // One more wait (a statement or a login) would add 9 seconds or more.
        EXPECT_LT(waited, c.bound + plain - 1.0) << "no more waits\n" << error;
        EXPECT_TRUE(held->IsLost());
        run.SetEvents(&recorder);
        held.reset();
        test::AwaitSessionEnd(*conn, pid);
        EXPECT_EQ(Marked("DateArchived"), c.marked);
        EXPECT_EQ(Marked("DateDeleted"), 0);
        EXPECT_EQ(Rows(1), 3);
    }
}

// The server stops answering before the run: the settings' read as the run
// starts meets the silence, and the run ends there, after that one wait,
// with its sentence (after the settings' own words) and how to connect anew.
// The run's own connection sends nothing, so it never meets the silence. A
// stored time-out of 10 s makes the one wait 15 s, where a second wait would
// make it 30 s.
TEST_P(ArchiveOfUnansweringServer, ARunThatStartsOverASilentServerEndsAfterOneWait) {
    constexpr long stored = 10;
    constexpr double wait = stored + ado::AnswerWatch::kMarginSeconds;
    std::vector<CLoadArchiveEntry> list = {AddLoad(1, "Detail", 3, 1)};
    ThroughRelay(stored);
    const std::string pid = test::BackendPid(*held);
    PausingRecorder events(relay);
    run.SetEvents(&events);
    events.Pause();
    const bool archived = run.ArchiveLoadsByEntryList(list, /*purge=*/true);
    const double waited = events.SecondsSincePause();
    relay.Resume();
    const std::string error = run.LastErrorMessage();
    EXPECT_FALSE(archived) << "the run waited for the relay to go on";
    EXPECT_EQ(error.rfind("The settings could not be read from the database, so nothing was "
                          "archived: ",
                          0),
              0u)
        << error;
    EXPECT_NE(error.find("The database server did not answer within 15 seconds (the time-out of "
                         "10 seconds and 5 more)."),
              std::string::npos)
        << error;
    EXPECT_NE(MAdoHelper::LostConnectionAdvice(error), "") << error;
    EXPECT_GE(waited, wait - 1.0) << "the wait is not cut before its bound";
    EXPECT_LT(waited, 2 * wait - 5.0) << "one wait, not two\n" << error;
    EXPECT_FALSE(held->IsLost()) << "the run's own connection met the silence too";
    EXPECT_TRUE(test::Names(archive.path()).empty());
    EXPECT_TRUE(test::Names(work.path()).empty());
    run.SetEvents(&recorder);
    // The run's own session holds no transaction that the server could
    // still commit: it never began one.
    EXPECT_EQ(vb::CLng(conn->Execute("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = " + pid +
                                     " AND state <> 'idle'")
                           ->Fields(0L)
                           .Value()),
              0);
    EXPECT_EQ(Marked("DateArchived") + Marked("DateDeleted"), 0);
    EXPECT_EQ(Rows(1), 3);
}

INSTANTIATE_TEST_SUITE_P(Db, ArchiveOfUnansweringServer, testing::Values(test::DbKind::PostgreSQL),
                         test::DbKindParamName());

}  // namespace
}  // namespace tavo

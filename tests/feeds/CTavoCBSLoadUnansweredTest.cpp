// A server load on PostgreSQL reached over the network, whose server stops
// answering (a relay on the loopback address that is stopped, as a hung proxy
// or server host is: it takes the bytes and new connections, but nothing
// comes back). The first statement without an answer ends the load after the
// time-out and a short margin: the load opens no connection of its own
// afterwards (each would wait for its login time-out), and its text is that
// failure's, which says that the server did not answer and which the message
// box follows with how to connect anew; a duplicate check that could not read the database
// blames no line of the file.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "FeedLines.h"
#include "UsageFixture.h"
#include "ado/AnswerWatch.h"
#include "feeds/CTavoCBSLoad.h"
#include "feeds/ICBSLoadEvents.h"
#include "platform/MAdoHelper.h"
#include "testsupport/LoopbackRelay.h"
#include "testsupport/ServerSessions.h"
#include "testsupport/TempDir.h"

namespace tavo {
namespace {

using Clock = std::chrono::steady_clock;

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos;
         at = text.find(part, at + part.size()))
        ++count;
    return count;
}

/// Hears the events as the load window does, answering no question.
class WindowEvents : public ICBSLoadEvents {
  public:
    void SummaryDuplicateData(vb::Date, vb::Date, const std::string&, bool&) override {}
    void DetailDuplicateData(vb::Date, vb::Date, const std::string&, bool&) override {}
    void PercentDone(long, bool&) override {}
    void StatusMessage(const std::string&) override {}
};

/// Hears the events as WindowEvents does, and stops the relay at the first
/// percentage of the data at or past `at`.
class PausingEvents : public WindowEvents {
  public:
    PausingEvents(test::LoopbackRelay& relay, long at) : relay_(relay), at_(at) {}
    void PercentDone(long percent, bool&) override {
        if (paused_ || percent < at_) return;
        relay_.Pause();
        paused_ = true;
    }
    bool Paused() const { return paused_; }
    double SecondsSincePause() const { return paused_ ? relay_.SecondsSincePause() : 0.0; }

  private:
    test::LoopbackRelay& relay_;
    long at_;
    bool paused_ = false;
};

class LoadOfUnansweringServer : public test::UsageTest {
  protected:
    void SetUp() override {
        test::UsageTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_GT(relay.Port(), 0);
        conn->Execute("UPDATE TAVOConfig SET DBConnectionTimeout=" + std::to_string(kTimeout));
        summary =
            dir.Write("summary.txt", test::SummaryLine("ACCT.1", "CPU", 150000) + "\r\n").string();
        ident = dir.Write("ident.csv", "1001,1,JOB,payroll\r\n").string();
    }
    void TearDown() override {
        relay.Resume();
        test::UsageTest::TearDown();
    }

    static constexpr long kTimeout = 4;
    test::LoopbackRelay relay{test::LoopbackRelay::TestServerSocket()};
    test::TempDir dir;
    std::string summary, ident;
    WindowEvents events;
};

TEST_P(LoadOfUnansweringServer, EndsAtTheFirstStatementWithoutAnAnswerAndSaysSoOnce) {
    struct Case {
        const char* what;
        EAdminCBSLoadTypes kind;
        bool groupFirst;  // the group is taken before the server stops answering
    };
    const Case cases[] = {
        {"an ident load whose group is taken then", EAdminLoadCBS_Ident, false},
        {"a summary load whose group is taken then", EAdminLoadCBS_Summary, false},
        {"an ident load, at its registration", EAdminLoadCBS_Ident, true},
        {"a summary load, at its duplicate check", EAdminLoadCBS_Summary, true},
    };
    const double bound = kTimeout + ado::AnswerWatch::kMarginSeconds;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every connection of the load, its own and those of the
        // configuration, goes through the relay.
        const std::string through =
            db->ConnectionString() + ";Servername=127.0.0.1;Port=" + std::to_string(relay.Port());
        auto held = std::make_shared<ado::Connection>();
        held->Open(through);
        held->CommandTimeout(kTimeout);
        CConfigSettings config;
        config.SetConnectionString(through);
        ASSERT_TRUE(config.DBInfo());  // as the program's settings, which know their database
        CTavoCBSLoad loader;
        loader.SetAdoConnectionRef(held);
        loader.SetConfigSettingsRef(&config);
        loader.SetEvents(&events);
        loader.SetFileName(c.kind == EAdminLoadCBS_Summary ? summary : ident);
        if (c.groupFirst) {
            ASSERT_TRUE(loader.LoadGroupBegin()) << loader.LastErrorMessage();
        }

        relay.Pause();
        const auto start = Clock::now();
        if (!c.groupFirst) {
            EXPECT_FALSE(loader.LoadGroupBegin());
        }
        EXPECT_FALSE(loader.LoadFileFromCBS(c.kind));
        loader.LoadGroupEnd();
        const double waited = std::chrono::duration<double>(Clock::now() - start).count();
        relay.Resume();

        const std::string error = loader.LastErrorMessage();
        EXPECT_GE(waited, bound - 0.5) << "the wait lasts its bound";
        // A second wait (a statement, or a login, after the first wait) would
        // last another 9 seconds or more.
        EXPECT_LT(waited, 2 * bound - 1.0) << "one wait\n" << error;
        EXPECT_NE(error.find(ado::AnswerWatch::UnansweredText(kTimeout)), std::string::npos)
            << error;
        // The sentence of one failure, said once.
        EXPECT_EQ(Occurrences(error, "did not answer"), 1u) << error;
        EXPECT_EQ(error.find("Err#"), std::string::npos) << error;
        EXPECT_EQ(error.find("File Details"), std::string::npos) << error;
        EXPECT_NE(MAdoHelper::LostConnectionAdvice(error), "") << error;
        EXPECT_TRUE(held->IsLost());
        EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOSummary"), 0);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVODetailIdent"), 0);
    }
}

// The server stops answering while the load writes its data, inside its
// transaction, where a statement waits for another program's lock as long
// as the stored time-out and the server itself ends that wait: the load still
// waits for the answer no longer than that lock wait, the time-out and the
// margin (13 seconds with 4 stored), ends with the sentence that says so
// (once, with no bare error number in front of it, then the file details)
// and how to connect anew, and the server rolls its rows back. The relay would go
// on by itself after a minute: a load that waited for it would succeed.
TEST_P(LoadOfUnansweringServer,
       ALoadWhoseServerStopsAnsweringDuringItsDataEndsAfterOneBoundedWait) {
    const double bound = 2 * kTimeout + ado::AnswerWatch::kMarginSeconds;
    std::string lines;
    for (int i = 0; i < 3000; ++i)
        lines += test::SummaryLine("ACCT." + std::to_string(i), "CPU", 1000 + i) + "\r\n";
    const std::string file = dir.Write("many.txt", lines).string();
    for (const bool bulk : {true, false}) {
        SCOPED_TRACE(bulk ? "bulk load" : "one insert per row");
        const std::string through =
            db->ConnectionString() + ";Servername=127.0.0.1;Port=" + std::to_string(relay.Port());
        auto held = std::make_shared<ado::Connection>();
        held->Open(through);
        held->CommandTimeout(30);  // the connection's own, as opened before the option changed
        const std::string pid = test::BackendPid(*held);
        CConfigSettings config;
        config.SetConnectionString(through);
        ASSERT_TRUE(config.DBInfo());
        PausingEvents pausing(relay, 30);
        CTavoCBSLoad loader;
        loader.SetAdoConnectionRef(held);
        loader.SetConfigSettingsRef(&config);
        loader.SetEvents(&pausing);
        loader.SetUseBulkLoad(bulk);
        loader.SetFileName(file);
        ASSERT_TRUE(loader.LoadGroupBegin()) << loader.LastErrorMessage();

        const bool loaded = loader.LoadFileFromCBS(EAdminLoadCBS_Summary);
        const double waited = pausing.SecondsSincePause();
        const std::string error = loader.LastErrorMessage();
        relay.Resume();
        ASSERT_TRUE(pausing.Paused()) << "the relay stopped during the data";
        EXPECT_FALSE(loaded) << "the load waited for the relay to go on";
        // The sentence once, with no bare error number in front of it, then
        // the file details of the line the load had reached.
        EXPECT_NE(error.find(ado::AnswerWatch::UnansweredText(kTimeout, kTimeout)),
                  std::string::npos)
            << error;
        EXPECT_EQ(Occurrences(error, "did not answer"), 1u) << error;
        EXPECT_EQ(error.find("Err#"), std::string::npos) << error;
        EXPECT_NE(error.find("\r\n\rFile Details:\r\nLine#"), std::string::npos) << error;
        EXPECT_NE(MAdoHelper::LostConnectionAdvice(error), "") << error;
        EXPECT_GE(waited, bound - 1.0) << "the wait is not cut before its bound";
        // A second wait (a statement's, or a login's) would add 9 seconds or more.
        EXPECT_LT(waited, bound + kTimeout + ado::AnswerWatch::kMarginSeconds - 1.0) << "one wait\n"
                                                                                     << error;
        EXPECT_TRUE(held->IsLost());
        test::AwaitSessionEnd(*conn, pid);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOSummary"), 0);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOLoadTracking WHERE FileType='Summary'"), 0);
    }
}

// A server that answers each statement, however slowly, is not cut: each of
// the three inserts waits 6 seconds in a trigger, longer than the stored
// time-out of 4 seconds and below the bound of one wait (13 seconds), and
// the load as a whole lasts longer than that bound.
TEST_P(LoadOfUnansweringServer, ALoadTheServerAnswersSlowlyIsNotCut) {
    conn->Execute(
        "CREATE FUNCTION tavo_test_slow() RETURNS TRIGGER LANGUAGE plpgsql AS $$ BEGIN PERFORM "
        "pg_sleep(6); RETURN NEW; END $$");
    conn->Execute(
        "CREATE TRIGGER tavo_test_slow BEFORE INSERT ON TAVOSummary FOR EACH ROW EXECUTE "
        "FUNCTION tavo_test_slow()");
    std::string lines;
    for (int i = 0; i < 3; ++i)
        lines += test::SummaryLine("SLOW." + std::to_string(i), "CPU", 1000 + i) + "\r\n";
    const std::string through =
        db->ConnectionString() + ";Servername=127.0.0.1;Port=" + std::to_string(relay.Port());
    auto held = std::make_shared<ado::Connection>();
    held->Open(through);
    CConfigSettings config;
    config.SetConnectionString(through);
    ASSERT_TRUE(config.DBInfo());
    CTavoCBSLoad loader;
    loader.SetAdoConnectionRef(held);
    loader.SetConfigSettingsRef(&config);
    loader.SetEvents(&events);
    loader.SetUseBulkLoad(false);
    loader.SetFileName(dir.Write("slow.txt", lines).string());
    ASSERT_TRUE(loader.LoadGroupBegin()) << loader.LastErrorMessage();
    EXPECT_TRUE(loader.LoadFileFromCBS(EAdminLoadCBS_Summary)) << loader.LastErrorMessage();
    EXPECT_EQ(loader.RecsLoadedCount(), 3);
    EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOSummary"), 3);
    EXPECT_FALSE(held->IsLost());
}

INSTANTIATE_TEST_SUITE_P(Db, LoadOfUnansweringServer, testing::Values(test::DbKind::PostgreSQL),
                         test::DbKindParamName());

}  // namespace
}  // namespace tavo

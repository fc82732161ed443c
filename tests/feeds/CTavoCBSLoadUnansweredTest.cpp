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

#include "FeedLines.h"
#include "UsageFixture.h"
#include "ado/AnswerWatch.h"
#include "feeds/CTavoCBSLoad.h"
#include "feeds/ICBSLoadEvents.h"
#include "platform/MAdoHelper.h"
#include "testsupport/LoopbackRelay.h"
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

    static constexpr long kTimeout = 2;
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
        EXPECT_GE(waited, kTimeout);
        EXPECT_LT(waited, bound + 3.0) << "no login time-out after the first wait\n" << error;
        EXPECT_NE(error.find(ado::AnswerWatch::UnansweredText(kTimeout)), std::string::npos)
            << error;
        EXPECT_EQ(Occurrences(error, "DB Error #1:"), 1u) << "the records of one failure\n"
                                                          << error;
        EXPECT_EQ(error.find("File Details"), std::string::npos) << error;
        EXPECT_NE(MAdoHelper::LostConnectionAdvice(error), "") << error;
        EXPECT_TRUE(held->IsLost());
        EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVOSummary"), 0);
        EXPECT_EQ(Count("SELECT COUNT(*) FROM TAVODetailIdent"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Db, LoadOfUnansweringServer, testing::Values(test::DbKind::PostgreSQL),
                         test::DbKindParamName());

}  // namespace
}  // namespace tavo

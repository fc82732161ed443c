/*
 * Checks how MProcessingEngines turns a ProgID into an object that can be used, and how that
 * object talks to its program. FakeEngines provides an empty class registry and a starter for fake
 * programs, so it has to exist before anything is registered or created. A request passes from the
 * engine or sort object to the fake program, which logs it as a tab-separated line and asks its
 * behaviour for an answer. The answer comes back as text, and the tests fix which texts are
 * converted and which raise an error.
 */
#include "processing/MProcessingEngines.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "FakeEngines.h"
#include "processing/CTextFileSort.h"
#include "vb/RuntimeError.h"

namespace tavo {
namespace {

using test::FakeBehaviour;
using test::FakeEngines;
namespace Engines = MProcessingEngines;

// Gives the same answer to every method, whatever was let before. The lambda keeps its own copy of
// the text, as it outlives this call.
FakeBehaviour Answer(std::string answer) {
    return [answer](const std::string&, const auto&) { return answer; };
}

TEST(MProcessingEngines, AnUnregisteredEngineIsNamed) {
    FakeEngines engines;
    std::string reason;
    EXPECT_EQ(Engines::CreateEngine(Engines::AccountEngineProgID, reason), nullptr);
    EXPECT_EQ(reason, "The class 'TAVOACCT.TAVOACCT' is not registered.");
}

TEST(MProcessingEngines, AProgramThatCannotStartGivesItsReason) {
    FakeEngines engines;
    // A null behaviour makes the fake starter return no program and set a reason; the test expects
    // that reason to arrive unchanged.
    engines.Register(Engines::BillEngineProgID, nullptr);
    std::string reason;
    EXPECT_EQ(Engines::CreateEngine(Engines::BillEngineProgID, reason), nullptr);
    EXPECT_EQ(reason, "The program '" + engines.FileOf(Engines::BillEngineProgID).string() +
                          "' could not be started: Permission denied");
}

TEST(MProcessingEngines, AnEmptyStarterPutsTheProgramClientBack) {
    FakeEngines engines;
    // This answer is never asked for. If the fake starter were still in place, it would start a
    // program and CreateEngine would not return null.
    engines.Register(Engines::AccountEngineProgID, Answer("0"));
    Engines::SetProgramStarter({});
    // The client starts the registered file itself, which is no executable.
    std::string reason;
    EXPECT_EQ(Engines::CreateEngine(Engines::AccountEngineProgID, reason), nullptr);
    EXPECT_EQ(reason, "The program '" + engines.FileOf(Engines::AccountEngineProgID).string() +
                          "' could not be started: Permission denied");
}

TEST(MProcessingEngines, EngineLetsAndExecuteAreRequestsInOrder) {
    FakeEngines engines;
    engines.Register(Engines::AccountEngineProgID, Answer("8"));
    std::string reason;
    auto engine = Engines::CreateEngine(Engines::AccountEngineProgID, reason);
    ASSERT_NE(engine, nullptr) << reason;
    engine->Let("Path", "/defs/Daily/");
    // The tab inside the value reaches the program object as it is, so this log line holds three
    // tabs: two separators and one of the value's own.
    engine->Let("DBPass", "tab\there");
    EXPECT_EQ(engine->Execute(), 8);
    EXPECT_EQ(engines.Log(Engines::AccountEngineProgID),
              (std::vector<std::string>{"let\tPath\t/defs/Daily/", "let\tDBPass\ttab\there",
                                        "call\tExecute\t"}));
}

TEST(MProcessingEngines, ExecuteTakesOnlyAWholeNumber) {
    struct Case {
        std::string answer;
        bool ok;
        long result;
    };
    // The entire answer must be a number that fits: "8 " fails for its trailing space, and the
    // twenty nines exceed even a 64-bit long, whose largest value has 19 digits. For the failing
    // cases `result` is not read.
    for (const Case& c : std::vector<Case>{{"16", true, 16},
                                           {"-1", true, -1},
                                           {"0", true, 0},
                                           {"", false, 0},
                                           {"8 ", false, 0},
                                           {"True", false, 0},
                                           {"99999999999999999999", false, 0}}) {
        FakeEngines engines;
        engines.Register(Engines::BillEngineProgID, Answer(c.answer));
        std::string reason;
        auto engine = Engines::CreateEngine(Engines::BillEngineProgID, reason);
        ASSERT_NE(engine, nullptr) << reason;
        if (c.ok) {
            EXPECT_EQ(engine->Execute(), c.result) << c.answer;
            continue;
        }
        try {
            engine->Execute();
            ADD_FAILURE() << "no error for '" << c.answer << "'";
        } catch (const vb::RuntimeError& e) {
            EXPECT_EQ(e.Number, 13);
            EXPECT_EQ(e.Description, "The program of 'TAVOBILL.TAVOBILL' answered Execute with '" +
                                         c.answer + "', which is not a whole number.");
        }
    }
}

TEST(MProcessingEngines, AProgramsErrorAnswerIsRaised) {
    FakeEngines engines;
    // The return type is spelled out because the body only throws; it would otherwise be deduced
    // as void, which does not fit FakeBehaviour.
    engines.Register(Engines::AccountEngineProgID,
                     [](const std::string&, const auto&) -> std::string {
                         throw vb::RuntimeError(1004, "Input file missing");
                     });
    std::string reason;
    auto engine = Engines::CreateEngine(Engines::AccountEngineProgID, reason);
    ASSERT_NE(engine, nullptr);
    try {
        engine->Execute();
        ADD_FAILURE() << "no error";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.Number, 1004);
        EXPECT_EQ(e.Description, "Input file missing");
    }
}

TEST(MProcessingEngines, TheSortIsBuiltInUnlessAProgramIsRegistered) {
    FakeEngines engines;
    std::string reason;
    auto builtIn = Engines::CreateSort(reason);
    ASSERT_NE(builtIn, nullptr);
    // The type tells the two kinds apart: a CTextFileSort here, and some other class once a
    // program is registered under the sort's ProgID.
    EXPECT_NE(dynamic_cast<CTextFileSort*>(builtIn.get()), nullptr);

    // Answers Sort from the latest InputFilename: "/in" gives True and "/other" gives False. The
    // name must be let before Sort is called, since `at` throws for a missing key.
    engines.Register(Engines::SortProgID, [](const std::string& method, const auto& lets) {
        if (method == "LastErrorMessage") return std::string("no room");
        return std::string(lets.at("InputFilename") == "/in" ? "True" : "False");
    });
    auto program = Engines::CreateSort(reason);
    ASSERT_NE(program, nullptr) << reason;
    EXPECT_EQ(dynamic_cast<CTextFileSort*>(program.get()), nullptr);
    program->InputFilename("/in");
    program->OutputFileName("/out");
    EXPECT_TRUE(program->Sort());
    program->InputFilename("/other");
    EXPECT_FALSE(program->Sort());
    EXPECT_EQ(program->LastErrorMessage(), "no room");
    // The output name is sent once and still holds for the second Sort. No LastErrorMessage
    // request follows the successful Sort, only the failed one.
    EXPECT_EQ(engines.Log(Engines::SortProgID),
              (std::vector<std::string>{"let\tInputFilename\t/in", "let\tOutputFileName\t/out",
                                        "call\tSort\t", "let\tInputFilename\t/other",
                                        "call\tSort\t", "call\tLastErrorMessage\t"}));
}

TEST(MProcessingEngines, ASortAnswerOtherThanTrueOrFalseIsRaised) {
    FakeEngines engines;
    // Visual Basic's True has the numeric value -1, but as an answer to Sort that number is
    // refused like any other text.
    engines.Register(Engines::SortProgID, Answer("-1"));
    std::string reason;
    auto sort = Engines::CreateSort(reason);
    ASSERT_NE(sort, nullptr);
    EXPECT_THROW(sort->Sort(), vb::RuntimeError);
}

TEST(MProcessingEngines, LocateStandsOnEachLookup) {
    FakeEngines engines;
    // The version differs from the default of Register, so a match below shows that this
    // registration was read.
    engines.Register(Engines::AccountEngineProgID, Answer("0"), "4.1.2200.7");

    const Engines::Location account = Engines::Locate(Engines::AccountEngineProgID);
    EXPECT_TRUE(account.found);
    EXPECT_FALSE(account.builtIn);
    EXPECT_EQ(account.path, engines.FileOf(Engines::AccountEngineProgID).string());
    EXPECT_EQ(account.fileVersion, "4.1.2200.7");

    // The lookup after a found one shows nothing of it.
    const Engines::Location bill = Engines::Locate(Engines::BillEngineProgID);
    EXPECT_FALSE(bill.found);
    EXPECT_EQ(bill.path, "");
    EXPECT_EQ(bill.fileVersion, "");

    // No sort program is registered here, so the built-in one is reported as found, and its path
    // must name a file that exists.
    const Engines::Location sort = Engines::Locate(Engines::SortProgID);
    EXPECT_TRUE(sort.found);
    EXPECT_TRUE(sort.builtIn);
    EXPECT_TRUE(std::filesystem::exists(sort.path)) << sort.path;
}

}  // namespace
}  // namespace tavo

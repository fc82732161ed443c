/*
 * Runs processing engines and a sort as real child processes and checks the line protocol between
 * them and the client. Each test registers a shell script under a ProgID, creates the engine
 * through MProcessingEngines, sets properties with Let and then calls Execute or Sort. The script
 * logs each request before answering it, so the tests can compare both the exact text sent and
 * what the client makes of the answer. Letting "Mode" before Execute selects how the script
 * behaves: an error, an early exit, a dump of its surroundings or a plain result.
 */
#include "processing/CEngineProgram.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "processing/MProcessingEngines.h"
#include "testsupport/TempDir.h"
#include "vb/RuntimeError.h"
#include "win/ComponentProgram.h"
#include "win/Components.h"

namespace tavo {
namespace {

namespace Engines = MProcessingEngines;

/// An engine in /bin/sh: keeps every request line as it came in requests.log
/// beside itself, answers lets with ok, and answers Execute by the value of
/// the property "Mode" let before.
constexpr const char* EngineProgram = R"(#!/bin/sh
log="$(dirname "$0")/requests.log"
mode=
while IFS= read -r line; do
  printf '%s\n' "$line" >> "$log"
  case "$line" in
    let*Mode*) mode=${line##*	}; printf 'ok\t\n' ;;
    let*) printf 'ok\t\n' ;;
    call*Execute*)
      case "$mode" in
        fail) printf 'error\t1004\tInput file missing: C:\\\\in\\tx.txt\n' ;;
        die) exit 9 ;;
        dump) tr '\0' '\n' < /proc/$$/environ > "$(dirname "$0")/environment.txt"
              printf '%s %s\n' "$0" "$#" > "$(dirname "$0")/arguments.txt"
              printf 'ok\t0\n' ;;
        *) printf 'ok\t16\n' ;;
      esac ;;
    call*Sort*) printf 'ok\tTrue\n' ;;
    *) printf 'ok\t\n' ;;
  esac
done
)";

/// A fresh classes hive with the engine program registered under a ProgID,
/// started by the real component-program client.
class CEngineProgramTest : public testing::Test {
  protected:
    void SetUp() override {
        const char* old = std::getenv("TAVO_MACHINE_DIR");
        oldMachineDir_ = old ? old : "";
        // Registrations go to a machine folder inside this test's own directory, which keeps them
        // apart from other tests and from the real machine store.
        setenv("TAVO_MACHINE_DIR", (dir_ / "machine").c_str(), 1);
        // Clears a starter set earlier in this process, so that the registered program itself is
        // started.
        Engines::SetProgramStarter({});
    }
    // dir_ ends with the fixture, so the variable must not go on pointing into it.
    void TearDown() override { setenv("TAVO_MACHINE_DIR", oldMachineDir_.c_str(), 1); }

    // Writes the script under the ProgID's name and registers it as a program. With `executable`
    // false the registration still succeeds, and only the start can fail.
    std::filesystem::path Register(const std::string& progId, bool executable = true) {
        std::filesystem::create_directories(dir_ / "engines");
        const auto file = dir_.Write("engines/" + progId, EngineProgram);
        if (executable) std::filesystem::permissions(file, std::filesystem::perms::owner_all);
        win::Component c;
        c.progId = progId;
        // The counter must stay at two digits to complete the last group of twelve: the first
        // registration ends in 11, and 89 of them fit.
        c.classId = "{00000000-0000-0000-0000-0000000000" + std::to_string(10 + ++count_) + "}";
        c.kind = win::ComponentKind::Program;
        c.file = file;
        EXPECT_EQ(win::Components::Register(c), 0);
        return file;
    }
    // The engines of one test share this log. Once a call has returned its answer, the log holds
    // that request and those before it.
    std::string Requests() { return test::ReadFile(dir_ / "engines" / "requests.log"); }
    /// The error `Execute` raises; Number 0 when it raises none.
    static vb::RuntimeError ExecuteError(IProcessingEngine& engine) {
        try {
            engine.Execute();
        } catch (const vb::RuntimeError& e) {
            return e;
        }
        return vb::RuntimeError(0, "");
    }

    test::TempDir dir_;

  private:
    std::string oldMachineDir_;
    int count_ = 0;
};

TEST_F(CEngineProgramTest, LetsArriveEscapedAndExecuteAnswersItsNumber) {
    Register(Engines::AccountEngineProgID);
    std::string reason;
    auto engine = Engines::CreateEngine(Engines::AccountEngineProgID, reason);
    ASSERT_NE(engine, nullptr) << reason;
    engine->Let("Path", "/defs/Daily Run/");
    // Tab, line feed, carriage return and backslash each travel as two characters, so a request
    // stays one line with tabs only between its parts.
    engine->Let("Title", "tab\there\nnext line\r\\share\\x");
    // This value looks like a request of its own. Sent unescaped, its line feed would end the let
    // and the script would read a second line as a call.
    engine->Let("Injected", "v\ncall\tExecute\t");
    // No "Mode" was let, so the script takes its default branch and answers 16.
    EXPECT_EQ(engine->Execute(), 16);
    EXPECT_EQ(Requests(),
              "let\tPath\t/defs/Daily Run/\n"
              "let\tTitle\ttab\\there\\nnext line\\r\\\\share\\\\x\n"
              "let\tInjected\tv\\ncall\\tExecute\\t\n"
              "call\tExecute\t\n");
}

TEST_F(CEngineProgramTest, AnErrorAnswerIsRaisedAsTheProgramsError) {
    Register(Engines::BillEngineProgID);
    std::string reason;
    auto engine = Engines::CreateEngine(Engines::BillEngineProgID, reason);
    ASSERT_NE(engine, nullptr) << reason;
    engine->Let("Mode", "fail");
    const vb::RuntimeError e = ExecuteError(*engine);
    EXPECT_EQ(e.Number, 1004);
    // The text is unescaped twice: the script's printf halves the four backslashes and sends
    // C:\\in\tx.txt, then the client turns that into one backslash and a real tab.
    EXPECT_EQ(e.Description, "Input file missing: C:\\in\tx.txt");
}

TEST_F(CEngineProgramTest, AnEngineEndingWithoutAnswerIsNamed) {
    const auto file = Register(Engines::AccountEngineProgID);
    std::string reason;
    auto engine = Engines::CreateEngine(Engines::AccountEngineProgID, reason);
    ASSERT_NE(engine, nullptr) << reason;
    // The let itself is still answered; the script exits with 9 only on Execute, so the error
    // arises there and names that call.
    engine->Let("Mode", "die");
    const vb::RuntimeError e = ExecuteError(*engine);
    EXPECT_EQ(e.Number, win::ComponentProgram::ErrProgramUnavailable);
    EXPECT_EQ(e.Description, "The program '" + file.string() +
                                 "' ended with exit code 9 without answering 'call Execute'.");
}

TEST_F(CEngineProgramTest, AnEngineThatIsNoExecutableDoesNotStart) {
    const auto file = Register(Engines::AccountEngineProgID, /*executable=*/false);
    std::string reason;
    // A failed start raises nothing: the result is null and the cause is in `reason`.
    EXPECT_EQ(Engines::CreateEngine(Engines::AccountEngineProgID, reason), nullptr);
    EXPECT_EQ(reason,
              "The program '" + file.string() + "' could not be started: Permission denied");
}

TEST_F(CEngineProgramTest, ThePasswordIsNeitherInArgumentsNorInTheEnvironment) {
    const auto file = Register(Engines::AccountEngineProgID);
    std::string reason;
    auto engine = Engines::CreateEngine(Engines::AccountEngineProgID, reason);
    ASSERT_NE(engine, nullptr) << reason;
    engine->Let("DBPass", "s3cret-Pa55");
    // On Execute the script now writes its own environment, its path and its argument count to
    // files beside itself, before it answers.
    engine->Let("Mode", "dump");
    EXPECT_EQ(engine->Execute(), 0);
    engine.reset();
    // The 0 is the script's argument count: it was started by its full path alone.
    EXPECT_EQ(test::ReadFile(dir_ / "engines" / "arguments.txt"), file.string() + " 0\n");
    const std::string environment = test::ReadFile(dir_ / "engines" / "environment.txt");
    // Finding a variable known to be set proves the dump has content; otherwise the missing
    // password below would prove nothing.
    EXPECT_NE(environment.find("TAVO_MACHINE_DIR="), std::string::npos);
    EXPECT_EQ(environment.find("s3cret"), std::string::npos);
    // It reached the engine as its property only.
    EXPECT_NE(Requests().find("let\tDBPass\ts3cret-Pa55\n"), std::string::npos);
}

TEST_F(CEngineProgramTest, ARegisteredSortIsStartedAsAProgram) {
    Register(Engines::SortProgID);
    std::string reason;
    auto sort = Engines::CreateSort(reason);
    ASSERT_NE(sort, nullptr) << reason;
    // The concrete type shows that the registered program was chosen, not some other kind of sort.
    EXPECT_NE(dynamic_cast<CSortProgram*>(sort.get()), nullptr);
    sort->InputFilename("/in file");
    sort->OutputFileName("/out");
    // The script answers with the word True, which the client must turn into a bool.
    EXPECT_TRUE(sort->Sort());
    EXPECT_EQ(Requests(),
              "let\tInputFilename\t/in file\nlet\tOutputFileName\t/out\ncall\tSort\t\n");
}

}  // namespace
}  // namespace tavo

/*
 * Runs ComponentProgram against a real child process, a shell script that reads tab-separated
 * request lines from its input and answers on its output. A test writes the script to a temporary
 * folder, starts it through Start or, by its registered name, through Create, then sends Call or
 * Let and compares the returned value or the raised vb::RuntimeError. The method name in the
 * request picks the script's behaviour, so one script covers good answers, malformed ones, an
 * early exit and a hang. The process keeps its state between requests: once it has ended or been
 * stopped, later requests on the same object fail.
 */
#include "win/ComponentProgram.h"

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "MachineDirFixture.h"
#include "testsupport/TempDir.h"
#include "vb/RuntimeError.h"
#include "win/Components.h"

namespace tavo::win {
namespace {

/// A component program in /bin/sh: answers each request by the name it
/// names, echoing the value field as it came for any other name.
constexpr const char* ScriptedProgram = R"(#!/bin/sh
while IFS= read -r line; do
  rest=${line#*	}
  name=${rest%%	*}
  value=${rest#*	}
  case "$name" in
    Fail) printf 'error\t%s\tit\\tfailed \\\\ here\n' "$value" ;;
    FailBare) printf 'error\t%s\n' "$value" ;;
    Quit) exit 3 ;;
    Hang) exec sleep 30 ;;
    Family) sleep 600 & echo "$$ $!" > "$value.part"; mv "$value.part" "$value"; wait ;;
    Slow) sleep 0.3; printf 'ok\tlate\n' ;;
    Garbage) printf 'maybe\n' ;;
    BadNumber) printf 'error\tx12\toops\n' ;;
    Environment) tr '\0' '\n' < /proc/$$/environ > "$value"; printf 'ok\t%s %s\n' "$0" "$#" ;;
    Bare) printf 'ok\n' ;;
    *) printf 'ok\t%s\n' "$value" ;;
  esac
done
echo ended > "$(dirname "$0")/input-ended"
)";

// The cast to 32 bits has to come first: it turns 2148734217 into -2146233079, whereas a 64-bit
// long taking the literal directly would stay positive and match no raised Number.
constexpr long Unreachable = static_cast<int32_t>(0x80131509u);

// Tests keep the program in a local variable, so it is destroyed before dir_, and the script's
// folder still exists while the process ends.
class ComponentProgramTest : public test::MachineDirFixture {
  protected:
    /// Writes the scripted program as `name` in a temporary folder, executable.
    std::filesystem::path Program(const std::string& name = "program") {
        // The name may hold a subfolder, which the test has to create first. The script writes its
        // end marker into the folder it lies in.
        const auto file = dir_.Write(name, ScriptedProgram);
        // Without the execute bit the start fails with "Permission denied", as the last refusal in
        // the Create test shows.
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
        return file;
    }
    // Fills a Component by hand and so goes past the registry. A failed start is reported but does
    // not end the test, and null is returned, so callers assert on the result before they use it.
    std::unique_ptr<ComponentProgram> StartProgram(const std::filesystem::path& file) {
        Component c;
        c.progId = "Test.Program";
        c.kind = ComponentKind::Program;
        c.file = file;
        std::string reason;
        auto program = ComponentProgram::Start(c, Unreachable, reason);
        EXPECT_NE(program, nullptr) << reason;
        EXPECT_EQ(reason, "");
        return program;
    }
    /// The error a request raises; Number 0 when it raises none.
    template <typename F>
    static vb::RuntimeError Raised(F request) {
        // Catches vb::RuntimeError alone; another exception type passes through and fails the test
        // instead of looking like an answer.
        try {
            request();
        } catch (const vb::RuntimeError& e) {
            return e;
        }
        return vb::RuntimeError(0, "");
    }

    test::TempDir dir_;
    const AnswerWait noBound_{};
};

TEST(ComponentProgramFields, EscapesTheFourCharactersOnly) {
    struct Case {
        std::string text, field;
    };
    for (const Case& c : std::vector<Case>{{"", ""},
                                           {"plain text é", "plain text é"},
                                           {"a\tb", "a\\tb"},
                                           {"line\r\nnext", "line\\r\\nnext"},
                                           {"C:\\dir\\t.txt", "C:\\\\dir\\\\t.txt"},
                                           {"x\ncall\tEvil\t", "x\\ncall\\tEvil\\t"}}) {
        EXPECT_EQ(ComponentProgram::EscapeField(c.text), c.field) << c.text;
        EXPECT_EQ(ComponentProgram::UnescapeField(c.field), c.text) << c.field;
    }
    // What no escape names stands as it is.
    EXPECT_EQ(ComponentProgram::UnescapeField("a\\qb\\"), "a\\qb\\");
}

TEST_F(ComponentProgramTest, ValuesRoundTripThroughTheProgram) {
    auto program = StartProgram(Program());
    ASSERT_NE(program, nullptr);
    // The script returns the value field still escaped, so equality needs both directions to be
    // right. Were the line feed in "x\ncall\tQuit\t" sent raw, the script would read a second
    // request and exit with code 3.
    for (const std::string value : {"", "tab\there", "two\nlines\r\n", "back\\slash \\t \\n",
                                    "x\ncall\tQuit\t", "ünïcødé €"}) {
        EXPECT_EQ(program->Call("Echo", value, noBound_), value);
        EXPECT_NO_THROW(program->Let("Value", value, noBound_));
    }
    // An 'ok' without a value field counts as an empty value, not as a malformed answer.
    EXPECT_EQ(program->Call("Bare", "", noBound_), "");
}

TEST_F(ComponentProgramTest, AnErrorAnswerIsRaisedWithItsNumberAndDescription) {
    auto program = StartProgram(Program());
    ASSERT_NE(program, nullptr);
    // The script copies the request's value into the number field of its error answer, so the test
    // chooses the number. The description arrives escaped and is compared after unescaping.
    vb::RuntimeError e = Raised([&] { program->Call("Fail", "1004", noBound_); });
    EXPECT_EQ(e.Number, 1004);
    EXPECT_EQ(e.Description, "it\tfailed \\ here");
    // The unsigned form of a COM error number is its signed 32-bit value.
    e = Raised([&] { program->Let("Fail", "2148734217", noBound_); });
    // 2148734217 - 4294967296 = -2146233079.
    EXPECT_EQ(e.Number, -2146233079);
    // FailBare sends the number with no description field, which leaves Description empty.
    e = Raised([&] { program->Call("FailBare", "-5", noBound_); });
    EXPECT_EQ(e.Number, -5);
    EXPECT_EQ(e.Description, "");
    // The program answers on after an error.
    EXPECT_EQ(program->Call("Echo", "still here", noBound_), "still here");
}

TEST_F(ComponentProgramTest, ALineThatIsNoAnswerRaisesTheUnavailableNumber) {
    // 'maybe' is neither ok nor error, and 'x12' is no number. A fresh process per method keeps
    // the second result independent of what the first bad line led to.
    for (const char* method : {"Garbage", "BadNumber"}) {
        auto again = StartProgram(Program());
        ASSERT_NE(again, nullptr);
        const vb::RuntimeError e = Raised([&] { again->Call(method, "", noBound_); });
        EXPECT_EQ(e.Number, Unreachable);
        EXPECT_EQ(e.Description, "The program '" + again->Path() + "' answered 'call " + method +
                                     "' with a line that is no answer of the protocol.");
    }
}

TEST_F(ComponentProgramTest, AProgramEndingWithoutAnswerIsNamedWithItsExitCode) {
    auto program = StartProgram(Program());
    ASSERT_NE(program, nullptr);
    // The script exits while the request is open, so the end of its output must be turned into an
    // error that carries the exit code, not into an endless wait.
    vb::RuntimeError e = Raised([&] { program->Call("Quit", "", noBound_); });
    EXPECT_EQ(e.Number, Unreachable);
    EXPECT_EQ(e.Description, "The program '" + program->Path() +
                                 "' ended with exit code 3 without answering 'call Quit'.");
    // A request after the end gets its own text, which names the kind and the method but leaves
    // out the value, here "secret".
    e = Raised([&] { program->Let("Anything", "secret", noBound_); });
    EXPECT_EQ(e.Number, Unreachable);
    EXPECT_EQ(e.Description,
              "The program '" + program->Path() + "' can no longer answer 'let Anything'.");
}

TEST_F(ComponentProgramTest, NoAnswerWithinTheBoundEndsTheProgram) {
    auto program = StartProgram(Program());
    ASSERT_NE(program, nullptr);
    // The script replaces itself with a 30 second sleep, so the 300 ms bound has to end the wait
    // long before an answer or an exit could.
    const vb::RuntimeError e = Raised([&] { program->Call("Hang", "", AnswerWait{300, {}}); });
    EXPECT_EQ(e.Number, Unreachable);
    EXPECT_EQ(e.Description,
              "The program '" + program->Path() + "' did not answer 'call Hang' within 300 ms.");
}

TEST_F(ComponentProgramTest, ACancelledRequestStopsTheProgramAndWhatItStarted) {
    auto program = StartProgram(Program());
    ASSERT_NE(program, nullptr);
    // The script writes both process ids to a .part file and then renames it, so once this name
    // exists its content is complete.
    const std::filesystem::path pidsFile = dir_ / "pids";
    int asked = 0;
    const vb::RuntimeError e = Raised([&] {
        program->Call("Family", pidsFile.string(),
                      AnswerWait{-1, {}, [&] {
                                     // Cancelling waits for the file, which guarantees that the
                                     // background sleep is already running and that there is a
                                     // child to stop.
                                     ++asked;
                                     return std::filesystem::exists(pidsFile);
                                 }});
    });
    EXPECT_EQ(e.Number, ComponentProgram::ErrCancelled);
    EXPECT_EQ(e.Description, "The program '" + program->Path() +
                                 "' was stopped while it worked on 'call Family'.");
    EXPECT_GT(asked, 0);
    // The program and the sleep it started end within seconds (at most their
    // exit status is left to collect).
    std::ifstream in(pidsFile);
    std::vector<pid_t> pids;
    for (pid_t pid = 0; in >> pid;) pids.push_back(pid);
    // The first id is the shell's, the second that of its 600 second sleep.
    ASSERT_EQ(pids.size(), 2u);
    // Both processes share this one deadline of ten seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (const pid_t pid : pids) {
        bool gone = false;
        while (!gone && std::chrono::steady_clock::now() < deadline) {
            std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
            const std::string text((std::istreambuf_iterator<char>(stat)),
                                   std::istreambuf_iterator<char>());
            // The stat file of a process that is gone cannot be read and gives an empty text. A
            // zombie still has one, with state Z after the command name in parentheses, and counts
            // as ended.
            gone = text.empty() || text.find(") Z ") != std::string::npos;
            if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Keeps a failed test from leaving the long sleep behind.
        if (!gone) ::kill(pid, SIGKILL);
        EXPECT_TRUE(gone) << "process " << pid;
    }
    // The cancelled number belongs to the interrupted request; later ones get the general
    // unavailable number because the process is gone.
    const vb::RuntimeError after = Raised([&] { program->Let("Anything", "", noBound_); });
    EXPECT_EQ(after.Number, Unreachable);
}

TEST_F(ComponentProgramTest, IdleIsCalledWhileAnAnswerIsAwaited) {
    auto program = StartProgram(Program());
    ASSERT_NE(program, nullptr);
    int idleCalls = 0;
    // The answer takes 0.3 seconds, which leaves room for at least one idle call. The count is not
    // fixed, since it depends on timing.
    EXPECT_EQ(program->Call("Slow", "", AnswerWait{-1, [&] { ++idleCalls; }}), "late");
    EXPECT_GT(idleCalls, 0);
    // A bound and idle calls together: the answer comes in time.
    idleCalls = 0;
    EXPECT_EQ(program->Call("Slow", "", AnswerWait{10000, [&] { ++idleCalls; }}), "late");
    EXPECT_GT(idleCalls, 0);
}

TEST_F(ComponentProgramTest, ValuesPassOnlyInRequestsAndTheEndClosesTheInput) {
    // A folder and file name with blanks and quotes: no shell reads them.
    std::filesystem::create_directories(dir_ / "my \"odd\" $(folder)");
    // Were the path handed to a shell, the $(folder) part would be run as a command and the quotes
    // would split the name.
    const auto file = Program("my \"odd\" $(folder)/it's a program");
    auto program = StartProgram(file);
    ASSERT_NE(program, nullptr);
    // The word "secret" is set here so that its absence from the environment dump below means
    // something.
    program->Let("DBPass", "pa$$ word\tsecret", noBound_);
    const auto environmentFile = dir_ / "environment.txt";
    // argv is the program's path alone.
    EXPECT_EQ(program->Call("Environment", environmentFile.string(), noBound_),
              file.string() + " 0");
    const std::string environment = test::ReadFile(environmentFile);
    // Finding a variable known to be set proves that the dump worked; an empty file would pass the
    // next check for the wrong reason.
    EXPECT_NE(environment.find("TAVO_MACHINE_DIR="), std::string::npos);
    EXPECT_EQ(environment.find("secret"), std::string::npos);
    // The script writes this marker after its read loop, which ends when its input is closed.
    EXPECT_FALSE(std::filesystem::exists(file.parent_path() / "input-ended"));
    // The marker is read straight after the reset, so destroying the object has to close the input
    // and also wait until the script has finished.
    program.reset();
    EXPECT_EQ(test::ReadFile(file.parent_path() / "input-ended"), "ended\n");
}

// One Component is reused for all registrations, so each step sets a new progId and classId to
// keep the earlier entries apart.
TEST_F(ComponentProgramTest, CreateByProgIdNamesWhatKeepsTheProgramFromStarting) {
    std::string reason;
    EXPECT_EQ(ComponentProgram::Create("Test.Missing", Unreachable, reason), nullptr);
    EXPECT_EQ(reason, "The class 'Test.Missing' is not registered.");

    Component c;
    c.progId = "Test.BuiltIn";
    c.classId = "{00000000-0000-0000-0000-000000000001}";
    c.kind = ComponentKind::BuiltIn;
    c.file = "/usr/lib/libtavo.so";
    ASSERT_EQ(Components::Register(c), 0);
    // The class is found here, but its kind is wrong, which has a text of its own.
    EXPECT_EQ(ComponentProgram::Create("Test.BuiltIn", Unreachable, reason), nullptr);
    EXPECT_EQ(reason, "The class 'Test.BuiltIn' is not registered as a program.");

    c.progId = "Test.Relative";
    c.classId = "{00000000-0000-0000-0000-000000000002}";
    c.kind = ComponentKind::Program;
    c.file = "bin/program";
    ASSERT_EQ(Components::Register(c), 0);
    EXPECT_EQ(ComponentProgram::Create("Test.Relative", Unreachable, reason), nullptr);
    EXPECT_EQ(reason,
              "The program 'bin/program' of the class 'Test.Relative' is not given by "
              "an absolute path.");

    c.progId = "Test.NotExecutable";
    c.classId = "{00000000-0000-0000-0000-000000000003}";
    // Written without the execute bit, so the checks on the registration pass and the start itself
    // fails with the system's error text.
    c.file = dir_.Write("plain", "#!/bin/sh\n");
    ASSERT_EQ(Components::Register(c), 0);
    EXPECT_EQ(ComponentProgram::Create("Test.NotExecutable", Unreachable, reason), nullptr);
    EXPECT_EQ(reason,
              "The program '" + c.file.string() + "' could not be started: Permission denied");

    c.progId = "Test.Program";
    c.classId = "{00000000-0000-0000-0000-000000000004}";
    c.file = Program();
    ASSERT_EQ(Components::Register(c), 0);
    auto program = ComponentProgram::Create("Test.Program", Unreachable, reason);
    ASSERT_NE(program, nullptr) << reason;
    EXPECT_EQ(program->Call("Echo", "hello", noBound_), "hello");
}

}  // namespace
}  // namespace tavo::win

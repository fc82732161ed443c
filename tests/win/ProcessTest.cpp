/*
 * Checks how Process splits a command line, expands variables between percent signs and runs child
 * programs. The splitting cases form a table fed to one parameterized test, while the run tests
 * start real programs such as sh, echo and ls. Run's own result tells whether the child could be
 * started; the child's exit code comes back separately, so the tests assert the first before they
 * read the second.
 */
#include "win/Process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

#include <fcntl.h>
#include <unistd.h>

namespace tavo::win {
namespace {

struct SplitCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    const char* line;
    std::vector<std::string> args;
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name in a
// failure instead of the raw bytes of the struct.
void PrintTo(const SplitCase& c, std::ostream* out) {
    *out << c.name;
}

class SplitCommandLineTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTest, SplitsByTheRunTimeRules) {
    EXPECT_EQ(Process::SplitCommandLine(GetParam().line), GetParam().args);
}

// Two backslashes before a quote give one backslash and the quote still closes its group; a single
// one turns the quote into text.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitCommandLineTest,
    testing::Values(
        SplitCase{"Empty", "", {}}, SplitCase{"Blanks", "  \t ", {}},
        SplitCase{"Plain", "prog a  b\tc", {"prog", "a", "b", "c"}},
        SplitCase{"Quoted", "prog \"a b\" c", {"prog", "a b", "c"}},
        SplitCase{"QuoteInsideWord", "prog a\"b c\"d", {"prog", "ab cd"}},
        SplitCase{"EmptyQuoted", "prog \"\" x", {"prog", "", "x"}},
        SplitCase{"EscapedQuote", "prog a\\\"b", {"prog", "a\"b"}},
        SplitCase{"EvenBackslashesBeforeQuote", "prog \"a\\\\\" b", {"prog", "a\\", "b"}},
        SplitCase{"BackslashesKeptElsewhere", "prog C:\\dir\\x", {"prog", "C:\\dir\\x"}},
        SplitCase{"DoubledQuoteInGroup", "prog \"a\"\"b\"", {"prog", "a\"b"}},
        SplitCase{"ShellCharactersAreText",
                  "prog ;rm -rf $HOME |x",
                  {"prog", ";rm", "-rf", "$HOME", "|x"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProcessExpand, ExpandsSetVariablesOnly) {
    setenv("TAVO_TEST_VAR", "value", 1);
    unsetenv("TAVO_TEST_UNSET");
    EXPECT_EQ(Process::ExpandEnvironmentStrings("a %TAVO_TEST_VAR% b"), "a value b");
    EXPECT_EQ(Process::ExpandEnvironmentStrings("%TAVO_TEST_UNSET%x"), "%TAVO_TEST_UNSET%x");
    // The text between the first two percent signs is a blank, which names no variable, so the
    // second sign must still be able to open a reference.
    EXPECT_EQ(Process::ExpandEnvironmentStrings("100% %TAVO_TEST_VAR%"), "100% value");
    EXPECT_EQ(Process::ExpandEnvironmentStrings("%%"), "%%");
}

TEST(ProcessRun, GivesExitCodesAndOutput) {
    std::string out, err;
    // Neither child below ends with -5, so a 0 shows that Run wrote the code.
    int code = -5;
    ASSERT_EQ(Process::Run({"true"}, out, err, code), 0);
    EXPECT_EQ(code, 0);
    ASSERT_EQ(Process::Run({"false"}, out, err, code), 0);
    EXPECT_EQ(code, 1);
    ASSERT_EQ(Process::Run({"sh", "-c", "echo out; echo err >&2; exit 3"}, out, err, code), 0);
    EXPECT_EQ(out, "out\n");
    EXPECT_EQ(err, "err\n");
    EXPECT_EQ(code, 3);
    // The shell kills itself with SIGTERM, number 15, so the code is 128 + 15 = 143.
    ASSERT_EQ(Process::Run({"sh", "-c", "kill -TERM $$"}, out, err, code), 0);
    EXPECT_EQ(code, 128 + 15);
}

TEST(ProcessRun, ArgumentsAreNotReadByAShell) {
    std::string out, err;
    int code = 0;
    ASSERT_EQ(Process::Run({"echo", "$HOME;", "`id`", "*"}, out, err, code), 0);
    EXPECT_EQ(out, "$HOME; `id` *\n");
}

TEST(ProcessRun, SetsGivenVariablesOverTheCallersAndCallsIdleWhileWaiting) {
    setenv("TAVO_TEST_KEPT", "kept", 1);
    setenv("TAVO_TEST_OVER", "caller", 1);
    std::string out, err;
    int code = -1;
    int idleCalls = 0;
    // The sleep keeps the child alive long enough for the idle callback to be called at least
    // once.
    ASSERT_EQ(Process::Run(
                  {"sh", "-c", "sleep 0.3; echo \"$TAVO_TEST_KEPT $TAVO_TEST_OVER\""},
                  {"TAVO_TEST_OVER=child"}, [&] { ++idleCalls; }, out, err, code),
              0);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(out, "kept child\n");
    EXPECT_GT(idleCalls, 0);
    EXPECT_STREQ(getenv("TAVO_TEST_OVER"), "caller");
}

TEST(ProcessRun, MissingProgramFailsToStart) {
    std::string out, err;
    int code = 0;
    // A program that cannot be started shows in Run's result as an errno value, not as an exit
    // code; an empty argument list gives the same one.
    EXPECT_EQ(Process::Run({"tavo-no-such-program"}, out, err, code), ENOENT);
    EXPECT_EQ(Process::Run({}, out, err, code), ENOENT);
}

TEST(ProcessRun, ChildInheritsNoOtherDescriptor) {
    // A descriptor without close-on-exec, well above those ls opens itself.
    int null = ::open("/dev/null", O_RDONLY);
    // F_DUPFD takes the lowest free number from 50 up, hence the check for at least 50.
    int fd = ::fcntl(null, F_DUPFD, 50);
    ::close(null);
    ASSERT_GE(fd, 50);
    std::string out, err;
    int code = 0;
    ASSERT_EQ(Process::Run({"ls", "/proc/self/fd"}, out, err, code), 0);
    ::close(fd);
    // 0, 1, 2 and the descriptor ls opens for the folder itself.
    EXPECT_EQ(out, "0\n1\n2\n3\n");
}

TEST(ProcessStart, WaitsForTheChildsExitCode) {
    pid_t pid = 0;
    ASSERT_EQ(Process::Start({"sh", "-c", "exit 7"}, pid), 0);
    EXPECT_EQ(Process::Wait(pid), 7);
}

}  // namespace
}  // namespace tavo::win

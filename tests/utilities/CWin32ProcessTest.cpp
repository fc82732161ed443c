/*
 * Checks priority changes and program starts on real processes. The priority tests start a
 * sleeping child, point a CWin32Process at its id and compare the class they set with the nice
 * value the kernel reports. The CExecWin32 tests run small programs and look at the exit code, the
 * files created or the error raised.
 */
#include "utilities/CWin32Process.h"

#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testsupport/TempDir.h"
#include "utilities/CExecWin32.h"
#include "vb/RuntimeError.h"
#include "win/Process.h"

namespace tavo {
namespace {

/// A sleeping child whose priority the tests change; killed at the end.
class Sleeper {
  public:
    Sleeper() { EXPECT_EQ(win::Process::Start({"sleep", "600"}, pid_), 0); }
    ~Sleeper() {
        ::kill(pid_, SIGKILL);
        // Collects the killed child, which would otherwise stay in the process table as a zombie.
        win::Process::Wait(pid_);
    }
    long Id() const { return static_cast<long>(pid_); }
    // getpriority also returns -1 on failure; no test expects -1, so a failed call shows up as a
    // wrong value.
    int Nice() const { return ::getpriority(PRIO_PROCESS, static_cast<id_t>(pid_)); }

  private:
    pid_t pid_ = 0;
};

TEST(CWin32Process, StartsWithThisProcessId) {
    CWin32Process p;
    EXPECT_EQ(p.Id(), static_cast<long>(::getpid()));
    p.Id(1);
    p.Class_Initialize();
    EXPECT_EQ(p.Id(), static_cast<long>(::getpid()));
}

TEST(CWin32Process, ValidClassesExcludeRealtime) {
    for (long c : {32L, 64L, 128L, 16384L, 32768L})
        EXPECT_TRUE(CWin32Process::IsValidPriorityClass(c)) << c;
    // 256 is the Realtime class. It is refused here, and setting it ends up as Below Normal in a
    // later test.
    for (long c : {0L, 256L, 1L, -32L}) EXPECT_FALSE(CWin32Process::IsValidPriorityClass(c)) << c;
}

TEST(CWin32Process, LoweringClassesSetTheirNiceValues) {
    Sleeper child;
    CWin32Process p;
    p.Id(child.Id());
    p.PriorityClass(EPriorityClass_BelowNormal);
    EXPECT_EQ(child.Nice(), 10);
    EXPECT_EQ(p.PriorityClass(), EPriorityClass_BelowNormal);
    EXPECT_EQ(p.PriorityClassAsString(), "Below Normal");
    // The order matters for an ordinary user: going from 10 to 19 raises the nice value, which
    // needs no privilege, while going back down would.
    p.PriorityClass(EPriorityClass_Idle);
    EXPECT_EQ(child.Nice(), 19);
    EXPECT_EQ(p.PriorityClassAsString(), "Idle");
}

TEST(CWin32Process, InvalidClassAndUnknownTextSetBelowNormal) {
    // Two children, so that the second check cannot pass on the 10 left by the first.
    Sleeper a, b;
    CWin32Process p;
    p.Id(a.Id());
    p.PriorityClass(EPriorityClass_Realtime);
    EXPECT_EQ(a.Nice(), 10);
    p.Id(b.Id());
    p.PriorityClassAsString("Fastest");
    EXPECT_EQ(b.Nice(), 10);
}

TEST(CWin32Process, RaisingClassesNeedThePrivilegeToLowerNice) {
    if (::geteuid() != 0) GTEST_SKIP() << "raising a priority needs root";
    Sleeper child;
    CWin32Process p;
    p.Id(child.Id());
    // The texts are matched without regard to case, and the two-word names also work without their
    // space.
    const std::pair<const char*, int> cases[] = {
        {"High", -10},        {"Above Normal", -5}, {"abovenormal", -5}, {"NORMAL", 0},
        {"Below Normal", 10}, {"belownormal", 10},  {"idle", 19}};
    for (const auto& [text, nice] : cases) {
        p.PriorityClassAsString(text);
        EXPECT_EQ(child.Nice(), nice) << text;
    }
    // What the getter shows, the setter takes back.
    for (long cls : {128L, 32768L, 32L, 16384L, 64L}) {
        p.PriorityClass(cls);
        const std::string shown = p.PriorityClassAsString();
        // Going through Normal in between makes sure the class read at the end was set by the text
        // and is not left over from the first call.
        p.PriorityClass(EPriorityClass_Normal);
        p.PriorityClassAsString(shown);
        EXPECT_EQ(p.PriorityClass(), cls) << shown;
    }
}

TEST(CWin32Process, GoneProcessHasNoClass) {
    pid_t pid = 0;
    ASSERT_EQ(win::Process::Start({"true"}, pid), 0);
    // The child must be collected first: until then its id still belongs to a zombie, which has a
    // priority to report.
    win::Process::Wait(pid);
    CWin32Process p;
    p.Id(static_cast<long>(pid));
    EXPECT_EQ(p.PriorityClass(), EPriorityClass_Unknown);
    EXPECT_EQ(p.PriorityClassAsString(), "");
}

// With false, Execute waits and returns the program's exit code, or -1 if it could not be started.
// The quotes keep "exit 42" together as one argument for sh.
TEST(CExecWin32, WaitsForTheExitCode) {
    EXPECT_EQ(CExecWin32::Execute("true", false), 0);
    EXPECT_EQ(CExecWin32::Execute("false", false), 1);
    EXPECT_EQ(CExecWin32::Execute("sh -c \"exit 42\"", false), 42);
    EXPECT_EQ(CExecWin32::Execute("tavo-no-such-program", false), -1);
}

TEST(CExecWin32, ExpandsVariablesButRunsNoShell) {
    test::TempDir dir;
    // The variable is written between percent signs in the command and replaced before the program
    // starts.
    setenv("TAVO_EXEC_DIR", dir.path().c_str(), 1);
    // ";", "$(...)" and ">" reach touch as parts of file names, not as shell syntax.
    EXPECT_EQ(CExecWin32::Execute("touch \"%TAVO_EXEC_DIR%/a b\" %TAVO_EXEC_DIR%/;x "
                                  "%TAVO_EXEC_DIR%/$(id) %TAVO_EXEC_DIR%/>y",
                                  false),
              0);
    for (const char* name : {"a b", ";x", "$(id)", ">y"})
        EXPECT_TRUE(std::filesystem::exists(dir / name)) << name;
}

// With true, the result tells whether the start worked, 1 for yes and 0 for no, so 0 does not mean
// success as it does for an exit code.
TEST(CExecWin32, AsyncReturnsAtOnceWithTheStartResult) {
    EXPECT_EQ(CExecWin32::Execute("sleep 0", true), 1);
    EXPECT_EQ(CExecWin32::Execute("tavo-no-such-program", true), 0);
}

TEST(CExecWin32, ShellCommandGivesTheProcessIdOrRaisesFileNotFound) {
    EXPECT_GT(CExecWin32::ShellCommand("true"), 0);
    try {
        CExecWin32::ShellCommand("tavo-no-such-program --x");
        // Without this line, a call that returned normally would let the test pass.
        FAIL() << "no error raised";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.Number, 53);
    }
}

}  // namespace
}  // namespace tavo

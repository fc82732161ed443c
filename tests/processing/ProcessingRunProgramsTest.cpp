// Processing runs whose account engine is a real program (/bin/sh) started by
// the component-program client: a cancel while the engine works, and one run
// of a definition at a time across processes.
#include "processing/CProcessTAVO.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "HeldEngine.h"
#include "ado/Connection.h"
#include "host/Host.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "processing/CControlFileAcct.h"
#include "processing/CControlFileBill.h"
#include "processing/CControlFileProcess.h"
#include "processing/CDefinitionLock.h"
#include "processing/CProcessRunState.h"
#include "processing/MProcessingEngines.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestChild.h"
#include "vb/Variant.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
namespace Engines = MProcessingEngines;
using Clock = std::chrono::steady_clock;

/// The loader as the run sees it: records each load, loads nothing.
class RecordingLoader : public IProcessLoader {
  public:
    explicit RecordingLoader(std::vector<std::string>& calls) : calls_(calls) {}
    void Events(IProcessLoaderEvents*) override {}
    void ConfigSettingsRef(CConfigSettings*) override {}
    void AdoConnectionRef(std::shared_ptr<ado::Connection>) override {}
    bool LoadGroupBegin() override {
        calls_.push_back("begin");
        return true;
    }
    void FileName(const std::string& name) override { calls_.push_back("file " + name); }
    void UseBulkLoad(bool) override {}
    bool LoadFileFromCBS(LoadType type) override {
        calls_.push_back("load " + std::to_string(type));
        return true;
    }
    std::string LastErrorMessage() override { return {}; }
    bool LoadGroupEnd() override {
        calls_.push_back("end");
        return true;
    }

  private:
    std::vector<std::string>& calls_;
};

/// The status line of a window.
struct StatusLine : IProcessRunView {
    std::vector<std::string> texts;
    void StatusText(const std::string& text) override { texts.push_back(text); }
    void Repaint() override {}
};

constexpr const char* ChildDefinitions = "TAVO_RUN_CHILD_DEFINITIONS";
constexpr const char* ChildMachine = "TAVO_RUN_CHILD_MACHINE";
constexpr const char* ChildReport = "TAVO_RUN_CHILD_REPORT";
constexpr const char* ChildPath = "TAVO_RUN_CHILD_PATH";

/// True once no run holds the definition `folder`, looked at every few
/// milliseconds for up to `seconds`.
bool FreedWithin(const std::string& folder, int seconds) {
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(seconds);
    while (CDefinitionLock::Busy(folder) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return !CDefinitionLock::Busy(folder);
}

std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string() : value;
}

/// A run of "Sample" that the tests below start in a process of its own (this
/// test program, running this test only). Skipped when not started so.
class ProcessingRunChild : public testing::Test {
  protected:
    void SetUp() override {
        if (Variable(ChildDefinitions).empty()) GTEST_SKIP() << "started by other tests only";
        setenv("TAVO_MACHINE_DIR", Variable(ChildMachine).c_str(), 1);
        if (!Variable(ChildPath).empty()) setenv("PATH", Variable(ChildPath).c_str(), 1);
        Engines::SetProgramStarter({});
    }
    host::ScopedScriptedHost host_;
};

/// Runs "Sample" of the parent's definitions folder and reports "1|", or "0|"
/// and the run's error, in the parent's report file.
TEST_F(ProcessingRunChild, RunsTheDefinition) {
    std::vector<std::string> loads;
    CConfigSettings settings;
    CProcessTAVO run(std::make_unique<RecordingLoader>(loads));
    run.ConfigSettingsRef(&settings);
    run.AdoConnectionRef(std::make_shared<ado::Connection>());
    run.DefinitionPath(Variable(ChildDefinitions));
    run.DefinitionName("Sample");
    const bool succeeded = run.ProcessTAVO();
    const std::string report = Variable(ChildReport);
    std::ofstream(report + ".part") << (succeeded ? "1|" : "0|")
                                    << vb::CStr(run.LastErrorMessage());
    fs::rename(report + ".part", report);
}

/// A definition "Sample" in a definitions folder: the account engine runs
/// (archiving on), the bill engine does not, its identifier output is loaded
/// through the administrator's connection. The account engine is a held
/// engine program.
class ProcessingRunPrograms : public testing::Test {
  protected:
    void SetUp() override {
        engine_ = std::make_unique<test::HeldEngine>(dir_ / "engines");
        fs::create_directories(Definition());
        CControlFileProcess process;
        process.DefinitionPath(Definitions().string());
        process.DefinitionName("Sample");
        ASSERT_TRUE(process.LoadFile()) << process.LastErrorMessage();
        process.SetField_RunTAVOAcct(true);
        process.SetField_RunTAVOBill(false);
        process.SetField_AutoLoadSummaryFile(false);
        process.SetField_AutoLoadDetailFile(false);
        process.SetField_AutoLoadResourceFile(false);
        process.SetField_AutoLoadIdentFile(true);
        process.SetField_UseAdminDBConnectionInformation(true);
        process.SetField_ArchiveProcessFiles(true);
        ASSERT_TRUE(process.SaveFile()) << process.LastErrorMessage();
        dir_.Write("defs/Sample/CurrentXsr.txt", "input\r\n");
    }

    fs::path Definitions() const { return dir_ / "defs"; }
    fs::path Definition() const { return dir_ / "defs" / "Sample"; }
    /// A run object over "Sample" as a window makes it, with `loads` kept.
    std::unique_ptr<CProcessTAVO> NewRun(std::vector<std::string>& loads) {
        auto run = std::make_unique<CProcessTAVO>(std::make_unique<RecordingLoader>(loads));
        run->ConfigSettingsRef(&settings_);
        run->AdoConnectionRef(std::make_shared<ado::Connection>());
        run->DefinitionPath(Definitions().string());
        run->DefinitionName("Sample");
        return run;
    }

    /// Starts a run of "Sample" in another process (this test program as
    /// ProcessingRunChild), with `path` as its PATH when not empty; `report`
    /// receives its outcome.
    pid_t StartChildRun(const fs::path& report, const std::string& path = {}) {
        std::vector<std::string> variables = {
            std::string(ChildDefinitions) + "=" + Definitions().string(),
            std::string(ChildMachine) + "=" + engine_->MachineDir().string(),
            std::string(ChildReport) + "=" + report.string()};
        if (!path.empty()) variables.push_back(std::string(ChildPath) + "=" + path);
        return test::StartTestChild("ProcessingRunChild.RunsTheDefinition", variables);
    }
    /// The outcome of a child run: "1|", or "0|" and its error; a child still
    /// running half a minute later is killed and reported so.
    static std::string ChildOutcome(pid_t pid, const fs::path& report) {
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (Clock::now() > deadline) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                return "still running after 30 s";
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::error_code ec;
        if (!fs::exists(report, ec)) return "no report";
        std::string outcome = test::ReadFile(report);
        fs::remove(report, ec);
        return outcome;
    }
    /// A run of "Sample" in another process, to its end.
    std::string ChildRun() {
        const fs::path report = dir_ / "child-report";
        return ChildOutcome(StartChildRun(report), report);
    }
    /// The hidden names (".tavo-...") in the definition folder.
    std::vector<std::string> Hidden() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(Definition())) {
            const std::string name = entry.path().filename().string();
            if (name.rfind(".tavo-", 0) == 0) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    /// Every file of the definition folder with its contents.
    std::map<std::string, std::string> Files() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::directory_iterator(Definition()))
            files[entry.path().filename().string()] = test::ReadFile(entry.path());
        return files;
    }

    host::ScopedScriptedHost host_;
    test::TempDir dir_;
    CConfigSettings settings_;
    std::unique_ptr<test::HeldEngine> engine_;
};

TEST_F(ProcessingRunPrograms, ACancelWhileTheEngineWorksEndsItAndTheRunAtOnce) {
    struct Case {
        const char* engine;
        bool deaf;
    };
    for (const Case& c : {Case{"stops when asked", false}, Case{"ignores the request", true}}) {
        SCOPED_TRACE(c.engine);
        // What the last case's engine had started last (a short sleep of its
        // loop) may still be ending, and holds the definition until it has.
        FreedWithin(Definition().string(), 10);
        engine_->Reset();
        if (c.deaf) engine_->Deaf();
        engine_->Hold();
        std::vector<std::string> loads;
        auto run = NewRun(loads);
        StatusLine status;
        CProcessRunState state(status);
        run->Events(&state);
        state.BeginList(75, 300, 400, 90);

        // The click on "Cancel Processing" comes once the engine works; were
        // the engine never ended, it is let go half a minute later, so a
        // failing run still ends.
        bool clicked = false;
        std::string statusAfterClick;
        Clock::time_point clickedAt;
        host::SetYield(std::make_shared<test::EveryYield>([&] {
            if (!clicked && !engine_->Pids().empty()) {
                clicked = true;
                clickedAt = Clock::now();
                state.RequestCancel();
                statusAfterClick = status.texts.empty() ? "" : status.texts.back();
            } else if (clicked && Clock::now() - clickedAt > std::chrono::seconds(30)) {
                engine_->Release();
            }
        }));
        const Clock::time_point started = Clock::now();
        const bool succeeded = run->ProcessTAVO();
        const auto took = Clock::now() - started;
        host::SetYield(host_.yield);
        state.End();

        EXPECT_FALSE(succeeded);
        EXPECT_EQ(vb::CStr(run->LastErrorMessage()), "User cancelled processing.");
        EXPECT_LT(took, std::chrono::seconds(20)) << "the run ends within seconds of the cancel";
        ASSERT_TRUE(clicked);
        EXPECT_EQ(statusAfterClick, "Cancelling processing...");
        ASSERT_FALSE(status.texts.empty());
        EXPECT_EQ(status.texts.back(), "User cancelled processing.");
        // The engine and what it started are gone; nothing was loaded and the
        // engine's outputs were never written.
        const std::vector<pid_t> pids = engine_->Pids();
        ASSERT_EQ(pids.size(), 2u);
        for (const pid_t pid : pids)
            EXPECT_TRUE(test::HeldEngine::EndsWithin(pid, 10)) << "process " << pid;
        EXPECT_TRUE(loads.empty());
        EXPECT_FALSE(fs::exists(Definition() / "Detail.txt"));
        EXPECT_FALSE(fs::exists(Definition() / "Ident.txt"));
    }
}

TEST_F(ProcessingRunPrograms, WithoutACancelTheHeldEngineFinishesAndItsOutputIsLoaded) {
    std::vector<std::string> loads;
    auto run = NewRun(loads);
    engine_->Hold();
    host::SetYield(std::make_shared<test::EveryYield>([&] {
        if (!engine_->Pids().empty()) engine_->Release();
    }));
    EXPECT_TRUE(run->ProcessTAVO()) << vb::CStr(run->LastErrorMessage());
    host::SetYield(host_.yield);
    EXPECT_EQ(engine_->Starts(), 1);
    EXPECT_EQ(loads,
              (std::vector<std::string>{"begin", "file " + (Definition() / "Ident.txt").string(),
                                        "load 1", "end"}));
}

}  // namespace
}  // namespace tavo

namespace tavo {
namespace {

// An engine that takes its time to end once the run is done with it keeps
// the run waiting, not the window: the window runs its events meanwhile
// (here one of them lets the engine end), and the run returns once the
// engine has ended by itself, so the definition runs again at once.
TEST_F(ProcessingRunPrograms, TheWindowRunsItsEventsWhileAnEngineTakesItsTimeToEnd) {
    std::vector<std::string> loads;
    auto run = NewRun(loads);
    engine_->Linger();
    bool whileEnding = false;
    host::SetYield(std::make_shared<test::EveryYield>([&] {
        if (!engine_->InputEnded()) return;
        whileEnding = true;
        engine_->StopLingering();
    }));
    EXPECT_TRUE(run->ProcessTAVO()) << vb::CStr(run->LastErrorMessage());
    host::SetYield(host_.yield);
    engine_->StopLingering();
    EXPECT_TRUE(whileEnding) << "no event of the window ran while the engine ended";
    EXPECT_TRUE(engine_->Lingered()) << "the engine was killed before it ended by itself";
    EXPECT_EQ(ChildRun(), "1|");
}

TEST_F(ProcessingRunPrograms, ASecondRunOfTheDefinitionIsRefusedAtOnceInAnyProcess) {
    std::vector<std::string> loads;
    auto run = NewRun(loads);
    engine_->Hold();
    bool tried = false;
    std::string otherProcess, thisProcess;
    std::map<std::string, std::string> before, after;
    // While the first run's engine works: a run of the same definition from
    // another process, then from another run object of this one (whose
    // engine, were one started, is let go after ten seconds).
    bool inner = false;
    Clock::time_point innerStarted;
    host::SetYield(std::make_shared<test::EveryYield>([&] {
        if (inner && Clock::now() - innerStarted > std::chrono::seconds(10)) engine_->Release();
        if (tried || engine_->Pids().empty()) return;
        tried = true;
        before = Files();
        otherProcess = ChildRun();
        std::vector<std::string> otherLoads;
        auto other = NewRun(otherLoads);
        inner = true;
        innerStarted = Clock::now();
        thisProcess = other->ProcessTAVO() ? "1|" : "0|" + vb::CStr(other->LastErrorMessage());
        inner = false;
        EXPECT_TRUE(otherLoads.empty());
        after = Files();
        engine_->Release();
    }));
    EXPECT_TRUE(run->ProcessTAVO()) << vb::CStr(run->LastErrorMessage());
    host::SetYield(host_.yield);
    ASSERT_TRUE(tried);
    const std::string refused = "0|The process definition 'Sample' is already being processed.";
    EXPECT_EQ(otherProcess, refused);
    EXPECT_EQ(thisProcess, refused);
    // Nothing of the first run was touched (its control file keeps the archive
    // number it took), no second engine started, and the first run loaded its
    // own output.
    EXPECT_EQ(after, before);
    EXPECT_EQ(engine_->Starts(), 1);
    EXPECT_EQ(loads, (std::vector<std::string>{"begin",
                                               "file " + (Definition() / "Ident.txt").string(),
                                               "load 1", "end"}));
    // The lock ended with the run: the next run, from another process, runs.
    EXPECT_EQ(ChildRun(), "1|");
    EXPECT_EQ(engine_->Starts(), 2);
}

// The program running the definition dies while its engine works, and the
// engine has started a program of its own in a session of its own that does
// not keep the lock: both end with it, and the definition stays locked until
// both have ended, then runs again.
TEST_F(ProcessingRunPrograms, TheEngineAndWhatItStartedEndWithTheProgramRunningItHoldingTheLock) {
    for (const int signal : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        engine_->Reset();
        engine_->Hold();
        const fs::path report = dir_ / "child-report";
        const pid_t child = StartChildRun(report);
        ASSERT_GT(child, 0);
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
        while (engine_->Pids().empty() && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::vector<pid_t> pids = engine_->Pids();
        ASSERT_EQ(pids.size(), 2u) << "the child's engine never started";
        const pid_t engine = pids[0];
        const pid_t started = pids[1];  // a program the engine started, sleeping
        const std::string folder = Definition().string();
        EXPECT_TRUE(CDefinitionLock::Busy(folder));

        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The definition stays locked until both have ended: the moment it is
        // free, nothing of the run is left.
        const std::map<std::string, std::string> before = Files();
        const bool freed = FreedWithin(folder, 20);
        const bool engineEnded = test::HeldEngine::Ended(engine);
        const bool startedEnded = test::HeldEngine::Ended(started);
        EXPECT_TRUE(freed) << "the definition stayed locked";
        EXPECT_TRUE(engineEnded) << "the engine outlived the definition's lock";
        EXPECT_TRUE(startedEnded) << "what the engine started outlived the definition's lock";
        EXPECT_TRUE(test::HeldEngine::EndsWithin(started, 10))
            << "what the engine started outlived the program running the definition";
        EXPECT_EQ(Files(), before);
        EXPECT_EQ(engine_->Starts(), 1);

        // The definition runs again.
        engine_->Release();
        std::vector<std::string> loads;
        auto run = NewRun(loads);
        EXPECT_TRUE(run->ProcessTAVO()) << vb::CStr(run->LastErrorMessage());
        EXPECT_EQ(engine_->Starts(), 2);
    }
}

/// Makes a folder read-only while the object lives: its mode without write
/// permission and, for a user whom the mode does not bind (root), its
/// immutable attribute where the file system and the user's rights allow.
class ReadOnlyFolder {
  public:
    explicit ReadOnlyFolder(const fs::path& folder) : folder_(folder) {
        fs::permissions(folder_,
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        if (Writable()) SetImmutable(true);
    }
    ~ReadOnlyFolder() {
        if (immutable_) SetImmutable(false);
        fs::permissions(folder_, fs::perms::owner_write, fs::perm_options::add);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

    /// True when a file can still be made in the folder.
    bool Writable() const {
        const fs::path probe = folder_ / ".probe";
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (fd < 0) return false;
        ::close(fd);
        ::unlink(probe.c_str());
        return true;
    }

  private:
    void SetImmutable(bool on) {
        const int fd = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return;
        int flags = 0;
        if (::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0) {
            flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
            if (::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0) immutable_ = on;
        }
        ::close(fd);
    }

    fs::path folder_;
    bool immutable_ = false;
};

TEST_F(ProcessingRunPrograms, ALoadOnlyRunLeavesNothingInItsFolderAndRunsInOneThatCannotBeWritten) {
    CControlFileProcess process;
    process.DefinitionPath(Definitions().string());
    process.DefinitionName("Sample");
    ASSERT_TRUE(process.LoadFile()) << process.LastErrorMessage();
    process.SetField_RunTAVOAcct(false);
    ASSERT_TRUE(process.SaveFile()) << process.LastErrorMessage();
    // The engines' control files as a saved definition has them.
    CControlFileAcct acct;
    acct.DefinitionPath(Definitions().string());
    acct.DefinitionName("Sample");
    ASSERT_TRUE(acct.LoadFile()) << acct.LastErrorMessage();
    CControlFileBill bill;
    bill.DefinitionPath(Definitions().string());
    bill.DefinitionName("Sample");
    ASSERT_TRUE(bill.LoadFile()) << bill.LastErrorMessage();
    dir_.Write("defs/Sample/Ident.txt", "ident\r\n");
    const std::map<std::string, std::string> before = Files();

    struct Case {
        const char* folder;
        bool readOnly;
    };
    for (const Case& c : {Case{"read-only", true}, Case{"writable", false}}) {
        SCOPED_TRACE(c.folder);
        std::unique_ptr<ReadOnlyFolder> readOnly;
        if (c.readOnly) {
            readOnly = std::make_unique<ReadOnlyFolder>(Definition());
            if (readOnly->Writable())
                std::cout << "[ NOTE ] no way to make " << Definition()
                          << " read-only for this user: it stays writable\n";
        }
        std::vector<std::string> loads;
        auto run = NewRun(loads);
        std::map<std::string, std::string> during;
        host::SetYield(std::make_shared<test::EveryYield>([&] {
            if (during.empty()) during = Files();
        }));
        EXPECT_TRUE(run->ProcessTAVO()) << vb::CStr(run->LastErrorMessage());
        host::SetYield(host_.yield);
        EXPECT_EQ(loads,
                  (std::vector<std::string>{
                      "begin", "file " + (Definition() / "Ident.txt").string(), "load 1", "end"}));
        // Nothing was made in the folder, neither while the run held it nor
        // after.
        EXPECT_EQ(during, before);
        EXPECT_EQ(Files(), before);
    }
}

}  // namespace
}  // namespace tavo

namespace tavo {
namespace {

TEST_F(ProcessingRunPrograms, ADefinitionWhoseFolderIsGoneFailsAtItsControlFileStep) {
    struct Case {
        const char* what;
        bool fileInItsPlace;
    };
    for (const Case& c : {Case{"moved away", false}, Case{"a file in its place", true}}) {
        SCOPED_TRACE(c.what);
        const fs::path moved = dir_ / "moved";
        fs::rename(Definition(), moved);
        if (c.fileInItsPlace) dir_.Write("defs/Sample", "not a folder");
        const std::string control = test::ReadFile(moved / "ProcessCntl.txt");
        std::vector<std::string> loads;
        auto run = NewRun(loads);
        StatusLine status;
        CProcessRunState state(status);
        run->Events(&state);

        EXPECT_FALSE(run->ProcessTAVO());
        EXPECT_EQ(vb::CStr(run->LastErrorMessage()),
                  "Error loading process control file: The definition folder '" +
                      Definition().string() + "/' does not exist.");
        // No engine started, no event raised, nothing made in its place, and
        // the moved definition keeps its archive number.
        EXPECT_EQ(engine_->Starts(), 0);
        EXPECT_TRUE(status.texts.empty());
        EXPECT_TRUE(loads.empty());
        if (c.fileInItsPlace) {
            EXPECT_EQ(test::ReadFile(Definition()), "not a folder");
            fs::remove(Definition());
        } else {
            EXPECT_FALSE(fs::exists(Definition()));
        }
        EXPECT_EQ(test::ReadFile(moved / "ProcessCntl.txt"), control);
        fs::rename(moved, Definition());
    }
}

}  // namespace
}  // namespace tavo

namespace tavo {
namespace {

/// A sort program in `dir`/sortbin that writes part of its output and its
/// own work file, writes its pid to "sort.pid" beside it, then works for a
/// minute; the PATH that finds it first.
std::string SlowSort(test::TempDir& dir) {
    dir.Write("sortbin/sort",
              "#!/bin/sh\nwhile [ $# -gt 0 ]; do\n  case \"$1\" in\n"
              "    -o) out=$2; shift 2 ;;\n    -T) work=$2; shift 2 ;;\n    *) shift ;;\n"
              "  esac\ndone\nprintf 'partial\\r\\n' > \"$out\"\n: > \"$work/sortTemp\"\n"
              "here=$(dirname \"$0\")\necho $$ > \"$here/sort.pid.part\"\n"
              "mv \"$here/sort.pid.part\" \"$here/sort.pid\"\nexec sleep 60\n");
    fs::permissions(dir / "sortbin" / "sort", fs::perms::owner_all);
    return (dir / "sortbin").string() + ":" + Variable("PATH");
}

/// The pid of a process that has ended and been collected.
pid_t EndedPid() {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

// The library's sort works for the run that started it: when the program
// running the definition dies mid-sort, the sort ends too, and the definition
// stays locked until it has. The next run removes what the killed run left:
// the sort's temporary output and its work folder.
TEST_F(ProcessingRunPrograms, TheSortEndsWithTheProgramRunningItAndTheNextRunRemovesWhatItLeft) {
    const std::string path = SlowSort(dir_);
    const std::string folder = Definition().string();
    for (const int signal : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal));
        std::error_code ec;
        fs::remove(dir_ / "sortbin" / "sort.pid", ec);
        engine_->Reset();
        const fs::path report = dir_ / "child-report";
        const pid_t child = StartChildRun(report, path);
        ASSERT_GT(child, 0);
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
        while (!fs::exists(dir_ / "sortbin" / "sort.pid") && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(fs::exists(dir_ / "sortbin" / "sort.pid")) << "the child's sort never ran";
        const pid_t sort =
            static_cast<pid_t>(std::stol(test::ReadFile(dir_ / "sortbin" / "sort.pid")));
        EXPECT_EQ(Hidden().size(), 2u) << "the sort's temporary output and its work folder";

        ::kill(child, signal);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const bool freed = FreedWithin(folder, 20);
        const bool sortEnded = test::HeldEngine::Ended(sort);
        EXPECT_TRUE(freed) << "the definition stayed locked";
        EXPECT_TRUE(sortEnded) << "the sort outlived the definition's lock";
        EXPECT_TRUE(test::HeldEngine::EndsWithin(sort, 10))
            << "the sort outlived the program running the definition";
        if (!test::HeldEngine::Ended(sort)) ::kill(sort, SIGKILL);

        // The next run, with the system's sort, sorts and leaves nothing hidden.
        std::vector<std::string> loads;
        auto run = NewRun(loads);
        EXPECT_TRUE(run->ProcessTAVO()) << vb::CStr(run->LastErrorMessage());
        EXPECT_EQ(Hidden(), std::vector<std::string>{});
        EXPECT_EQ(test::ReadFile(Definition() / "Detail.txt"), "a\r\nb\r\n");
    }
}

// "Cancel Processing" while the library's sort works stops it at once, and
// the run ends as cancelled, leaving nothing hidden in the folder.
TEST_F(ProcessingRunPrograms, ACancelWhileTheSortWorksStopsItAndTheRun) {
    const std::string path = SlowSort(dir_);
    const std::string before = Variable("PATH");
    setenv("PATH", path.c_str(), 1);
    std::vector<std::string> loads;
    auto run = NewRun(loads);
    StatusLine status;
    CProcessRunState state(status);
    run->Events(&state);
    state.BeginList(75, 300, 400, 90);
    pid_t sort = 0;
    host::SetYield(std::make_shared<test::EveryYield>([&] {
        if (sort != 0 || !fs::exists(dir_ / "sortbin" / "sort.pid")) return;
        sort = static_cast<pid_t>(std::stol(test::ReadFile(dir_ / "sortbin" / "sort.pid")));
        state.RequestCancel();
    }));
    const Clock::time_point started = Clock::now();
    const bool succeeded = run->ProcessTAVO();
    const auto took = Clock::now() - started;
    host::SetYield(host_.yield);
    setenv("PATH", before.c_str(), 1);
    state.End();
    EXPECT_FALSE(succeeded);
    EXPECT_EQ(vb::CStr(run->LastErrorMessage()), "User cancelled processing.");
    EXPECT_LT(took, std::chrono::seconds(30)) << "the sort worked on after the cancel";
    ASSERT_GT(sort, 0) << "the sort never ran";
    EXPECT_TRUE(test::HeldEngine::Ended(sort));
    if (!test::HeldEngine::Ended(sort)) ::kill(sort, SIGKILL);
    EXPECT_EQ(Hidden(), std::vector<std::string>{});
    EXPECT_TRUE(loads.empty());
}

// A run removes the temporary files and sort work folders that a run or a
// save of a program that has ended left in the definition folder; those of a
// program still running, and other hidden names, stay.
TEST_F(ProcessingRunPrograms, ARunRemovesOnlyTheTemporariesOfEndedPrograms) {
    const std::string dead = std::to_string(EndedPid());
    const std::string live = std::to_string(::getpid());
    const std::vector<std::string> left = {
        ".tavo-Detail.txt." + dead + ".0123abcd.3",
        ".tavo-ProcessCntl.txt." + dead + ".ffffffff.12",
        ".tavo-Archive-AcctInput-20240101-000000000001.txt." + dead + ".00000000.0"};
    const std::vector<std::string> kept = {".tavo-ProcessCntl.txt." + live + ".89abcdef.1",
                                           ".tavo-notes.txt", ".tavo-Detail.txt.x.0123abcd.3",
                                           ".tavo-Detail.txt." + dead + ".0123abcd"};
    for (const std::string& name : left) dir_.Write("defs/Sample/" + name, "left");
    for (const std::string& name : kept) dir_.Write("defs/Sample/" + name, "kept");
    dir_.Write("defs/Sample/.tavo-sort." + dead + ".AbC123/sortTemp", "left");
    dir_.Write("defs/Sample/.tavo-sort.Xy12Zq/sortTemp", "left");
    dir_.Write("defs/Sample/.tavo-sort." + live + ".AbC123/sortTemp", "kept");
    std::vector<std::string> loads;
    auto run = NewRun(loads);
    EXPECT_TRUE(run->ProcessTAVO()) << vb::CStr(run->LastErrorMessage());
    std::vector<std::string> expected = kept;
    expected.push_back(".tavo-sort." + live + ".AbC123");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(Hidden(), expected);
    EXPECT_EQ(test::ReadFile(Definition() / (".tavo-sort." + live + ".AbC123") / "sortTemp"),
              "kept");
}

}  // namespace
}  // namespace tavo

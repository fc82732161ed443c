/*
 * Runs CProcessTAVO from start to end against a real temporary definition folder, with the
 * engines, the loader and the window replaced by fakes. The fixture writes default control files
 * and registers both engines; a test then changes control files, calls ProcessTAVO and compares
 * the engine logs, loader calls, status texts, files and last error. The fake engines write real
 * output files, so the sort, the archive copies and the loads work on true data. A line added to a
 * control file picks an engine's result. Clock, yield and environment changes reach beyond one
 * object, so tests that make them also undo them.
 */
#include "processing/CProcessTAVO.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include "FakeEngines.h"
#include "ado/Connection.h"
#include "host/Host.h"
#include "host/Scripted.h"
#include "platform/CConfigSettings.h"
#include "platform/ConfigTestSupport.h"
#include "processing/CControlFileAcct.h"
#include "processing/CControlFileBill.h"
#include "processing/CControlFileProcess.h"
#include "processing/MProcessingEngines.h"
#include "testsupport/Database.h"
#include "testsupport/TempDir.h"
#include "vb/RuntimeError.h"
#include "vb/Variant.h"

namespace tavo {
namespace {

namespace fs = std::filesystem;
using test::FakeBehaviour;
using test::FakeEngines;
using test::ReadFile;
using test::TempDir;
namespace Engines = MProcessingEngines;
using Lets = std::map<std::string, std::string>;

// Binary mode keeps the \r\n bytes as given, which the exact content comparisons depend on.
// Existing content is replaced, and the temporary stream closes at the end of the statement, so
// the file is complete when the function returns.
void WriteText(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

/// The answer a fake engine gives: the number of a "FAKE RESULT n" line of
/// its control file, an error for "FAKE ERROR", else 0.
std::string ResultOf(const fs::path& controlFile) {
    const std::string text = ReadFile(controlFile);
    // Looked for before the result line, so an error wins when a control file holds both.
    if (text.find("FAKE ERROR") != std::string::npos) {
        throw vb::RuntimeError(1001, "The engine broke down.");
    }
    const std::size_t at = text.find("FAKE RESULT ");
    if (at == std::string::npos) return "0";
    // Takes the text between the marker, 12 characters long, and the carriage return. For "FAKE
    // RESULT 16\r\n" at position 0 the return is at 14, so 14 - 0 - 12 = 2 characters are taken:
    // "16". AddLine writes the \r this relies on.
    return text.substr(at + 12, text.find('\r', at) - at - 12);
}

/// The account engine: writes its detail (unsorted), identifier, exception,
/// results and message files under the names it was given.
FakeBehaviour AccountEngine() {
    return [](const std::string& method, const Lets& lets) -> std::string {
        // Work is done on Execute alone, when the properties have been set and lets holds the file
        // names.
        if (method != "Execute") return "";
        const fs::path folder = lets.at("Path");
        // Deliberately out of order, b before a, so that a test can tell sorted output from the
        // engine's own.
        WriteText(folder / lets.at("DetailFile"), "b,2\r\na,1\r\n");
        WriteText(folder / lets.at("IdentFile"), "ident\r\n");
        // The run passes this property only when exception processing is on; at() would throw for
        // the missing key.
        if (lets.count("ExceptionFile")) WriteText(folder / lets.at("ExceptionFile"), "ex\r\n");
        WriteText(folder / lets.at("ResultsFile"), "results\r\n");
        WriteText(folder / lets.at("MessageFile"), "messages\r\n");
        // Evaluated last, so the output files exist even when the control file asks for a failing
        // result or an error.
        return ResultOf(folder / lets.at("ControlFile"));
    };
}

/// The bill engine: writes its summary and detail outputs, results and
/// messages; its detail output copies the bill input it read.
FakeBehaviour BillEngine() {
    return [](const std::string& method, const Lets& lets) -> std::string {
        if (method != "Execute") return "";
        const fs::path folder = lets.at("Path");
        WriteText(folder / lets.at("SummaryFile"), "summary\r\n");
        // Copying the input to the output lets a test read in BillDetail.txt what the bill engine
        // was given, and so whether the sort ran before it.
        WriteText(folder / lets.at("DetailFileOut"), ReadFile(folder / lets.at("DetailFileIn")));
        WriteText(folder / lets.at("ResultsFile"), "results\r\n");
        WriteText(folder / lets.at("MessageFile"), "messages\r\n");
        return ResultOf(folder / lets.at("ControlFile"));
    };
}

/// The loader as the run sees it: records what it was asked, keeps its earlier
/// file for a missing one, reports a status text per load, and asks the
/// duplicate questions and fails the loads it was told to.
class RecordingLoader : public IProcessLoader {
  public:
    // The sequence of calls in plain text, such as "load 8 BillSummary.txt": the number is the
    // load type, then comes the file name without its folder.
    std::vector<std::string> calls;
    // Keyed by load type; the value becomes the error text of that load, which then returns false.
    std::map<long, std::string> failures;
    // Load types for which the duplicate question is raised before the load may go on.
    std::map<long, bool> duplicates;
    bool bulk = false;
    // Not owned. The run may swap it for another object during its loads, so a test that wants to
    // see that one must look from onLoad.
    CConfigSettings* settings = nullptr;
    std::shared_ptr<ado::Connection> connection;
    /// Runs inside each load, to look at what the loader was given.
    std::function<void()> onLoad;

    // Has to be called before the first load, which raises events through this pointer without
    // checking it.
    void Events(IProcessLoaderEvents* events) override { events_ = events; }
    void ConfigSettingsRef(CConfigSettings* s) override { settings = s; }
    void AdoConnectionRef(std::shared_ptr<ado::Connection> c) override { connection = c; }
    bool LoadGroupBegin() override {
        calls.push_back("begin");
        return true;
    }
    void FileName(const std::string& name) override {
        // A missing file leaves the previous name in place. A run that failed to check for the
        // file itself would therefore load the earlier file a second time, and the recorded call
        // would show it.
        if (fs::exists(name)) file_ = name;
    }
    void UseBulkLoad(bool value) override { bulk = value; }
    bool LoadFileFromCBS(LoadType type) override {
        // Cleared at the start of a load, so that an earlier failure's text cannot be taken for
        // this one's.
        lastError_.clear();
        const std::string name = fs::path(file_).filename().string();
        calls.push_back("load " + std::to_string(type) + " " + name);
        // The bare text goes to the run, which puts the load's name in front: the window sees
        // "Summary: Reading BillSummary.txt".
        events_->StatusMessage("Reading " + name);
        if (onLoad) onLoad();
        // Indexing adds a false entry for a type that no test set, so types not mentioned raise no
        // question.
        if (duplicates[type]) {
            bool cancel = false;
            const vb::Date from = vb::MakeDate(2026, 1, 1), to = vb::MakeDate(2026, 1, 31);
            if (type == Summary) {
                events_->SummaryDuplicateData(from, to, "SRC", cancel);
            } else {
                events_->DetailDuplicateData(from, to, "ACCT", cancel);
            }
            // The answer comes back through the flag. A stopped duplicate ends the load as a
            // failure with a text of its own, before the configured failures are looked at.
            if (cancel) {
                lastError_ = "User stopped duplicate data loading.";
                return false;
            }
        }
        if (failures.count(type)) {
            lastError_ = failures[type];
            return false;
        }
        return true;
    }
    std::string LastErrorMessage() override { return lastError_; }
    bool LoadGroupEnd() override {
        calls.push_back("end");
        return true;
    }

  private:
    IProcessLoaderEvents* events_ = nullptr;
    std::string file_;
    std::string lastError_;
};

/// The window: keeps every status text, sets the cancel flag at a chosen one,
/// and answers duplicate questions.
struct Listener : IProcessTAVOEvents {
    std::vector<std::string> statuses;
    // Called while the status is being raised, which lets a test sample other state at that exact
    // moment.
    std::function<void(const std::string&)> onStatus;
    // Must equal the whole status text, including any prefix, for the cancel to be set.
    std::string cancelAt;
    // Written straight into the cancel flag of a duplicate question: true stops the load, false
    // lets it go on.
    bool duplicateAnswer = true;
    int questions = 0;

    void StatusMessage(const std::string& Msg, bool& CancelFlag) override {
        statuses.push_back(Msg);
        if (onStatus) onStatus(Msg);
        // Sets the flag but never clears it, so a request made earlier in the run is left
        // standing.
        if (Msg == cancelAt) CancelFlag = true;
    }
    // The run is expected not to raise this event; if it does, the test fails and shows the text.
    void StatusMessageWithWait(const std::string& Msg, bool&) override {
        ADD_FAILURE() << "StatusMessageWithWait raised: " << Msg;
    }
    void SummaryDuplicateData(vb::Date, vb::Date, const std::string& SourceSystem,
                              bool& CancelFlag) override {
        ++questions;
        EXPECT_EQ(SourceSystem, "SRC");
        CancelFlag = duplicateAnswer;
    }
    void DetailDuplicateData(vb::Date, vb::Date, const std::string& AccountCode,
                             bool& CancelFlag) override {
        ++questions;
        EXPECT_EQ(AccountCode, "ACCT");
        CancelFlag = duplicateAnswer;
    }
    bool Saw(const std::string& text) const {
        return std::find(statuses.begin(), statuses.end(), text) != statuses.end();
    }
};

/// A definition "Daily" with its default control files, the account input
/// present, both fake engines registered, the run object wired to a
/// recording loader and a listener.
struct RunFixture {
    // The order of these members is the order of their lifetimes. The run is declared last and so
    // destroyed first, while the folder, the engines, the listener and the settings it uses still
    // exist.
    TempDir root;
    FakeEngines engines;
    Listener listener;
    // Points into the loader that the run owns, so it is valid as long as the run is.
    RecordingLoader* loader = nullptr;
    CConfigSettings settings;
    std::unique_ptr<CProcessTAVO> run;

    RunFixture() {
        // The folder has to exist before the edits below save control files into it.
        fs::create_directory(root / "Daily");
        // An edit that changes nothing still loads and saves, which is how the three control files
        // come into being with their default values.
        Process([](CControlFileProcess&) {});
        Acct([](CControlFileAcct&) {});
        Bill([](CControlFileBill&) {});
        WriteText(File("CurrentXsr.txt"), "xsr\r\n");
        engines.Register(Engines::AccountEngineProgID, AccountEngine());
        engines.Register(Engines::BillEngineProgID, BillEngine());
        auto recording = std::make_unique<RecordingLoader>();
        // Taken before the pointer is moved into the run, as the local one is empty afterwards.
        loader = recording.get();
        run = std::make_unique<CProcessTAVO>(std::move(recording));
        run->Events(&listener);
        run->ConfigSettingsRef(&settings);
        run->AdoConnectionRef(std::make_shared<ado::Connection>());
        run->DefinitionPath(root.path().string());
        run->DefinitionName("Daily");
    }

    fs::path File(const std::string& name) const { return root / "Daily" / name; }
    // Loads the control file from disk, applies the change and saves it, so edits made one after
    // another add up instead of starting again from the defaults. An ASSERT that fails here leaves
    // this function only; the test that called it carries on.
    template <class C>
    void Edit(const std::function<void(C&)>& change) {
        C file;
        file.DefinitionPath(root.path().string());
        file.DefinitionName("Daily");
        ASSERT_TRUE(file.LoadFile()) << file.LastErrorMessage();
        change(file);
        ASSERT_TRUE(file.SaveFile()) << file.LastErrorMessage();
    }
    // Taking a std::function here is what allows a test to pass a plain lambda: Edit can deduce
    // its control file type from the std::function, but not from a lambda.
    void Process(const std::function<void(CControlFileProcess&)>& change) { Edit(change); }
    void Acct(const std::function<void(CControlFileAcct&)>& change) { Edit(change); }
    void Bill(const std::function<void(CControlFileBill&)>& change) { Edit(change); }
    /// Adds a line to an engine control file (the fake engines read it).
    void AddLine(const std::string& controlFile, const std::string& line) {
        // The old text is read in full as an argument before WriteText opens the file and empties
        // it.
        WriteText(File(controlFile), ReadFile(File(controlFile)) + line + "\r\n");
    }
    std::string Error() const { return vb::CStr(run->LastErrorMessage()); }
    /// Only the given automatic loads, the engines as given.
    void Flags(bool acct, bool bill, bool summary, bool detail, bool ident, bool resource) {
        // Sets all six switches at once, so a test states the full choice and nothing remains of
        // the defaults or of an earlier call.
        Process([&](CControlFileProcess& p) {
            p.SetField_RunTAVOAcct(acct);
            p.SetField_RunTAVOBill(bill);
            p.SetField_AutoLoadSummaryFile(summary);
            p.SetField_AutoLoadDetailFile(detail);
            p.SetField_AutoLoadIdentFile(ident);
            p.SetField_AutoLoadResourceFile(resource);
        });
    }
};

TEST(CProcessTAVO, DefaultRunDrivesBothEnginesSortsAndLoadsInOneGroup) {
    RunFixture f;
    ASSERT_TRUE(f.run->ProcessTAVO()) << f.Error();
    // The run hands the engines the folder with a closing slash, although the fixture set the
    // definition path without one.
    const std::string folder = (f.root / "Daily").string() + "/";
    EXPECT_EQ(
        f.engines.Log(Engines::AccountEngineProgID),
        (std::vector<std::string>{
            "let\tPath\t" + folder, "let\tInputFile\tCurrentXsr.txt", "let\tDetailFile\tDetail.txt",
            "let\tResultsFile\tAcctResults.txt", "let\tControlFile\tAcctCntl.txt",
            "let\tMessageFile\tAcctMsg.txt", "let\tIdentFile\tIdent.txt", "let\tDBDataSource\t",
            "let\tDBUser\t", "let\tDBPass\t", "let\tCreateDBInf\tY", "call\tExecute\t"}));
    EXPECT_EQ(f.engines.Log(Engines::BillEngineProgID),
              (std::vector<std::string>{
                  "let\tPath\t" + folder, "let\tSummaryFile\tBillSummary.txt",
                  "let\tDetailFileIn\tDetail.txt", "let\tDetailFileOut\tBillDetail.txt",
                  "let\tResultsFile\tBillResults.txt", "let\tControlFile\tBillCntl.txt",
                  "let\tMessageFile\tBillMsg.txt", "let\tDBDataSource\t", "let\tDBUser\t",
                  "let\tDBPass\t", "let\tCreateDBInf\tY", "call\tExecute\t"}));
    // The sort put the account engine's detail in order for the bill engine.
    EXPECT_EQ(ReadFile(f.File("BillDetail.txt")), "a,1\r\nb,2\r\n");
    // Summary, Detail and Ident are loaded in that order inside a single begin and end. No
    // resource file is loaded by default.
    EXPECT_EQ(f.loader->calls,
              (std::vector<std::string>{"begin", "load 8 BillSummary.txt", "load 2 BillDetail.txt",
                                        "load 1 Ident.txt", "end"}));
    EXPECT_TRUE(f.loader->bulk);
    // The full list is compared, so an extra, missing or reordered status fails. Texts raised by
    // the loader appear after the run's own text for that load, with the load's name in front.
    EXPECT_EQ(f.listener.statuses,
              (std::vector<std::string>{
                  "Running TAVO Account...", "Running TAVO Sort...", "Running TAVO Bill...",
                  "Loading Summary file into database...", "Summary: Reading BillSummary.txt",
                  "Loading Detail file into database...", "Detail: Reading BillDetail.txt",
                  "Loading Ident file into database...", "Ident: Reading Ident.txt",
                  "Processing Complete!"}));
    EXPECT_EQ(f.Error(), "");
}

TEST(CProcessTAVO, TheWindowIsServedWhileAnEngineWorks) {
    RunFixture f;
    auto yield = std::make_shared<host::CountingYield>();
    host::SetYield(yield);
    // -1 stands for "never reached". If neither callback fired, the final check would compare -1
    // with 1 and fail instead of passing by accident.
    long atStatus = -1, inEngine = -1;
    f.listener.onStatus = [&](const std::string& text) {
        if (text == "Running TAVO Account...") atStatus = yield->count;
    };
    // Registered again under the same name to take the place of the fixture's engine; it notes the
    // yield count at Execute and leaves the work to the usual fake.
    f.engines.Register(Engines::AccountEngineProgID,
                       [&](const std::string& method, const Lets& lets) -> std::string {
                           if (method == "Execute") inEngine = yield->count;
                           return AccountEngine()(method, lets);
                       });
    // Kept in a variable so that the yield is reset before an ASSERT can leave the test.
    const bool ok = f.run->ProcessTAVO();
    host::SetYield(nullptr);
    ASSERT_TRUE(ok) << f.Error();
    // The status yields once; waiting for the engine's answer yields again.
    EXPECT_GE(inEngine, atStatus + 2);
}

TEST(CProcessTAVO, EveryAccountEngineOptionBecomesItsPropertyInOrder) {
    RunFixture f;
    // With all loads off the run never has to open the data source named below, which exists
    // nowhere.
    f.Flags(true, false, false, false, false, false);
    f.Acct([](CControlFileAcct& a) {
        a.SetField_ExceptionFileProcessing(true);
        a.SetField_AccountCodeConversion(true, false);
    });
    f.Process([](CControlFileProcess& p) {
        p.SetField_CreateXSRPFile(true);
        p.SetField_AcctCodeConversionTable("Conv.txt");
        p.SetField_UseAdminDBConnectionInformation(false);
        p.SetField_DSN("ProcDsn");
        p.SetField_DSNUID("proc");
        // Semicolon, equals sign and brace have a meaning in connection strings. The property must
        // carry the password unchanged, with no quoting added.
        p.SetField_DSNPWD("pw;with=odd}chars");
        p.SetField_GenerateODBCINF(false);
    });
    // The table has to exist, because a run with code conversion on fails when it cannot find the
    // file.
    WriteText(f.File("Conv.txt"), "1,9,A@0\r\n");
    ASSERT_TRUE(f.run->ProcessTAVO()) << f.Error();
    const std::string folder = (f.root / "Daily").string() + "/";
    EXPECT_EQ(f.engines.Log(Engines::AccountEngineProgID),
              (std::vector<std::string>{
                  "let\tPath\t" + folder, "let\tInputFile\tCurrentXsr.txt",
                  "let\tDetailFile\tDetail.txt", "let\tCreateXSRPFile\tYes",
                  "let\tXSRPFile\tXSRPFile.txt", "let\tAccCodeConvTable\tConv.txt",
                  "let\tResultsFile\tAcctResults.txt", "let\tControlFile\tAcctCntl.txt",
                  "let\tMessageFile\tAcctMsg.txt", "let\tExceptionFile\tException.txt",
                  "let\tIdentFile\tIdent.txt", "let\tDBDataSource\tProcDsn", "let\tDBUser\tproc",
                  "let\tDBPass\tpw;with=odd}chars", "let\tCreateDBInf\tN", "call\tExecute\t"}));
    EXPECT_EQ(f.engines.Starts(Engines::BillEngineProgID), 0);
}

/// Which engines run and which options are on, and what each earlier output
/// is after the run: "old" (kept), "new" (written again) or "gone".
struct RemovalCase {
    const char* name;
    bool acct;
    bool bill;
    bool remove;
    bool exceptionProcessing;
    bool createXSRP;
    // Maps a file name to its expected state. The keys also decide which files are planted with
    // old content before the run.
    std::map<std::string, std::string> after;
};

class OutputRemoval : public ::testing::TestWithParam<RemovalCase> {};

TEST_P(OutputRemoval, RemovesOnlyWhatARunMakesAgain) {
    const RemovalCase& c = GetParam();
    RunFixture f;
    f.Flags(c.acct, c.bill, false, false, false, false);
    f.Process([&](CControlFileProcess& p) {
        p.SetField_RemoveFilesBeforeProcessing(c.remove);
        p.SetField_CreateXSRPFile(c.createXSRP);
    });
    f.Acct([&](CControlFileAcct& a) { a.SetField_ExceptionFileProcessing(c.exceptionProcessing); });
    // Planting happens after the control files are edited and before the run. In the bill-only
    // case it also supplies Detail.txt, the input the bill engine needs.
    for (const auto& [file, state] : c.after) WriteText(f.File(file), "old\r\n");
    ASSERT_TRUE(f.run->ProcessTAVO()) << f.Error();
    for (const auto& [file, state] : c.after) {
        // The content tells kept from rewritten, so a file written again with the very text "old"
        // counts as "old".
        const std::string now = !fs::exists(f.File(file))             ? "gone"
                                : ReadFile(f.File(file)) == "old\r\n" ? "old"
                                                                      : "new";
        EXPECT_EQ(now, state) << file;
    }
}

// Some cells need a second look. In the bill-only case BillDetail.txt is "old" because the fake
// engine copies its input, which holds that text, and not because the file was left alone.
// XSRPFile.txt is "gone" when the option is on, since the run removes it and the fake account
// engine writes none. With their options off, Exception.txt and XSRPFile.txt stay, as no engine
// would make them again. Outputs of an engine that does not run are still removed, apart from
// Detail.txt, which the bill engine reads.
INSTANTIATE_TEST_SUITE_P(
    CProcessTAVO, OutputRemoval,
    ::testing::Values(
        RemovalCase{"AccountOnly",
                    true,
                    false,
                    true,
                    false,
                    false,
                    {{"Detail.txt", "new"},
                     {"Ident.txt", "new"},
                     {"Exception.txt", "old"},
                     {"XSRPFile.txt", "old"},
                     {"AcctResults.txt", "new"},
                     {"AcctMsg.txt", "new"},
                     {"BillSummary.txt", "gone"},
                     {"BillDetail.txt", "gone"},
                     {"BillResults.txt", "gone"},
                     {"BillMsg.txt", "gone"}}},
        RemovalCase{"AccountWithExceptionsAndXsrPlus",
                    true,
                    false,
                    true,
                    true,
                    true,
                    {{"Exception.txt", "new"}, {"XSRPFile.txt", "gone"}, {"Ident.txt", "new"}}},
        RemovalCase{"BillOnlyKeepsItsInput",
                    false,
                    true,
                    true,
                    true,
                    false,
                    {{"Detail.txt", "old"},
                     {"Ident.txt", "gone"},
                     {"Exception.txt", "gone"},
                     {"XSRPFile.txt", "old"},
                     {"AcctResults.txt", "gone"},
                     {"AcctMsg.txt", "gone"},
                     {"BillSummary.txt", "new"},
                     {"BillDetail.txt", "old"},
                     {"BillResults.txt", "new"},
                     {"BillMsg.txt", "new"}}},
        RemovalCase{
            "BothWithoutRemoval",
            true,
            true,
            false,
            false,
            false,
            {{"Exception.txt", "old"}, {"XSRPFile.txt", "old"}, {"BillSummary.txt", "new"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CProcessTAVO, ChecksComeFirstWithoutAnEvent) {
    RunFixture f;
    // A run object of its own, because the fixture's already has a definition path and this test
    // needs one that was never given any.
    CProcessTAVO fresh(std::make_unique<RecordingLoader>());
    fresh.Events(&f.listener);
    fresh.DefinitionName("Daily");
    EXPECT_FALSE(fresh.ProcessTAVO());
    EXPECT_EQ(vb::CStr(fresh.LastErrorMessage()), "The definition path was not specified.");
    fresh.DefinitionPath("");
    EXPECT_EQ(fresh.DefinitionPath(), "/");
    fresh.DefinitionName("");
    EXPECT_FALSE(fresh.ProcessTAVO());
    EXPECT_EQ(vb::CStr(fresh.LastErrorMessage()), "The definition name was not specified.");
    // The name must be a single plain folder name: the dot names, both kinds of separator and a
    // blank at either end are refused.
    for (const std::string name : {"..", ".", "a/b", "a\\b", " Daily", "Daily "}) {
        f.run->DefinitionName(name);
        EXPECT_FALSE(f.run->ProcessTAVO());
        EXPECT_EQ(f.Error(), "'" + name + "' is not a valid process definition name.");
    }
    // A failed check raises no status at all, not even the closing "Process Complete - Errors
    // Found" that later failures bring.
    EXPECT_TRUE(f.listener.statuses.empty());
    EXPECT_EQ(f.engines.Starts(Engines::AccountEngineProgID), 0);
}

TEST(CProcessTAVO, NothingToDoFailsWithoutAStepName) {
    RunFixture f;
    f.Flags(false, false, false, false, false, false);
    EXPECT_FALSE(f.run->ProcessTAVO());
    // The text starts with a colon because errors are reported as step name, colon, message, and
    // no step has begun here. Unlike the early checks, this failure does raise the closing status.
    EXPECT_EQ(f.Error(), ": Nothing to do!");
    EXPECT_EQ(f.listener.statuses, (std::vector<std::string>{"Process Complete - Errors Found"}));
}

TEST(CProcessTAVO, LoadsOnlyStartNoEngineTakeNoNumberAndDeleteNothing) {
    RunFixture f;
    f.Flags(false, false, true, false, false, false);
    // Archiving is on, yet no engine runs, so the run must not use up an archive number; the
    // search for LastArchiveSequenceId below checks that.
    f.Process([](CControlFileProcess& p) { p.SetField_ArchiveProcessFiles(true); });
    // Both engine control files are deleted first, so finding them afterwards proves that the run
    // writes them even when neither engine starts.
    fs::remove(f.File("AcctCntl.txt"));
    fs::remove(f.File("BillCntl.txt"));
    WriteText(f.File("BillSummary.txt"), "summary\r\n");
    WriteText(f.File("Detail.txt"), "kept\r\n");
    ASSERT_TRUE(f.run->ProcessTAVO()) << f.Error();
    EXPECT_TRUE(fs::exists(f.File("AcctCntl.txt")));
    EXPECT_TRUE(fs::exists(f.File("BillCntl.txt")));
    EXPECT_EQ(ReadFile(f.File("Detail.txt")), "kept\r\n");
    EXPECT_EQ(f.engines.Starts(Engines::AccountEngineProgID), 0);
    EXPECT_EQ(f.engines.Starts(Engines::BillEngineProgID), 0);
    EXPECT_EQ(ReadFile(f.File("ProcessCntl.txt")).find("LastArchiveSequenceId"), std::string::npos);
    EXPECT_EQ(f.loader->calls,
              (std::vector<std::string>{"begin", "load 8 BillSummary.txt", "end"}));
}

struct ResultCase {
    const char* name;
    const char* controlFile;
    const char* result;
    bool ok;
    std::string error;
    // Statuses expected on top of the normal sequence; the test also uses their number to work out
    // the total.
    std::vector<std::string> extraStatuses;
    std::string lastStatus;
};

class ResultCodes : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ResultCodes, DecideTheOutcome) {
    const ResultCase& c = GetParam();
    RunFixture f;
    f.Flags(true, true, false, false, false, false);
    f.AddLine(c.controlFile, std::string("FAKE RESULT ") + c.result);
    EXPECT_EQ(f.run->ProcessTAVO(), c.ok) << f.Error();
    EXPECT_EQ(f.Error(), c.error);
    for (const std::string& status : c.extraStatuses) EXPECT_TRUE(f.listener.Saw(status)) << status;
    EXPECT_EQ(f.listener.statuses.back(), c.lastStatus);
    // Four statuses are normal here: Account, Sort, Bill and the closing text. A failing account
    // engine drops Sort and Bill. So Account16 gives 4 + 0 - 2 = 2, Bill8 gives 4 + 1 = 5 and
    // Bill16 stays at 4, because the bill status was raised before the engine failed.
    const std::size_t expected = 4 + c.extraStatuses.size() -
                                 (std::string(c.controlFile) == "AcctCntl.txt" && !c.ok ? 2 : 0);
    EXPECT_EQ(f.listener.statuses.size(), expected);
}

// Result 16 fails the run and 8 adds a warning status. Result 4 passes silently for the account
// engine, while for the bill engine it adds a warning and a note to the closing text. Result 12
// passes without a word for both, which shows that the values are matched exactly: neither a test
// for "8 or more" nor one for single bits (12 = 8 + 4) would give that.
INSTANTIATE_TEST_SUITE_P(
    CProcessTAVO, ResultCodes,
    ::testing::Values(
        ResultCase{"Account16",
                   "AcctCntl.txt",
                   "16",
                   false,
                   "TAVO Account: TAVO Account failed. Please see the message file or event log "
                   "for details.",
                   {},
                   "Process Complete - Errors Found"},
        ResultCase{"Account8",
                   "AcctCntl.txt",
                   "8",
                   true,
                   "",
                   {"TAVO Account issued warnings..."},
                   "Processing Complete!"},
        ResultCase{"Account4", "AcctCntl.txt", "4", true, "", {}, "Processing Complete!"},
        ResultCase{"Account12", "AcctCntl.txt", "12", true, "", {}, "Processing Complete!"},
        ResultCase{"Bill16",
                   "BillCntl.txt",
                   "16",
                   false,
                   "TAVO Bill: TAVO Bill failed. Please see the message file or event log for "
                   "details.",
                   {},
                   "Process Complete - Errors Found"},
        ResultCase{"Bill8",
                   "BillCntl.txt",
                   "8",
                   true,
                   "",
                   {"TAVO Bill issued warnings.\r\n\r\nPlease see the message files for details."},
                   "Processing Complete!"},
        ResultCase{"Bill4",
                   "BillCntl.txt",
                   "4",
                   true,
                   "",
                   {"Warning: One or more rate codes were not found during TAVO Bill processing."},
                   "Processing Complete!\r\n\r\nOne or more rate codes were missing. See TAVOBILL "
                   "message file for more information."},
        ResultCase{"Bill12", "BillCntl.txt", "12", true, "", {}, "Processing Complete!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CProcessTAVO, RateCodeNoteFollowsAFailingSummaryLoad) {
    RunFixture f;
    // On success this result adds the rate code note to the closing status. Here the summary load
    // fails, so the note is expected at the end of the error text.
    f.AddLine("BillCntl.txt", "FAKE RESULT 4");
    f.loader->failures[IProcessLoader::Summary] = "bad record";
    EXPECT_FALSE(f.run->ProcessTAVO());
    EXPECT_EQ(f.Error(), "Database Loading: Unable to load Summary file '" +
                             f.File("BillSummary.txt").string() +
                             "': bad record\r\nRate codes may be missing.");
    // The first failing load ends the loading: Detail and Ident are not tried, but the group is
    // still closed.
    EXPECT_EQ(f.loader->calls,
              (std::vector<std::string>{"begin", "load 8 BillSummary.txt", "end"}));
}

TEST(CProcessTAVO, AnEngineErrorEndsTheRunWithItsNumber) {
    RunFixture f;
    f.AddLine("AcctCntl.txt", "FAKE ERROR");
    EXPECT_FALSE(f.run->ProcessTAVO());
    // The number and the text are those of the RuntimeError the fake throws; the run adds the step
    // in front and does not let the exception out.
    EXPECT_EQ(f.Error(), "TAVO Account: Error #1001: The engine broke down.");
    EXPECT_EQ(f.engines.Starts(Engines::BillEngineProgID), 0);
    EXPECT_EQ(f.listener.statuses.back(), "Process Complete - Errors Found");
}

struct CancelCase {
    const char* name;
    // The status text at which the listener sets the cancel flag.
    const char* at;
    // Whether the bill engine got as far as Execute before the run stopped.
    bool billExecuted;
    std::vector<std::string> loads;
};

class CancelPoints : public ::testing::TestWithParam<CancelCase> {};

TEST_P(CancelPoints, StopTheRunAtTheNextPoint) {
    const CancelCase& c = GetParam();
    RunFixture f;
    f.listener.cancelAt = c.at;
    EXPECT_FALSE(f.run->ProcessTAVO());
    EXPECT_EQ(f.Error(), "User cancelled processing.");
    EXPECT_EQ(f.listener.statuses.back(), "User cancelled processing.");
    const auto& bill = f.engines.Log(Engines::BillEngineProgID);
    // Counts the Execute call and not the starts, so an engine that was given its properties but
    // never executed counts as not run.
    EXPECT_EQ(std::count(bill.begin(), bill.end(), "call\tExecute\t") == 1, c.billExecuted);
    EXPECT_EQ(f.loader->calls, c.loads);
}

// In the first three cases nothing is loaded and the group is never opened. In the last one the
// flag is set by a text raised from inside the summary load. That load still finishes, the
// remaining ones are skipped, and the group is closed.
INSTANTIATE_TEST_SUITE_P(
    CProcessTAVO, CancelPoints,
    ::testing::Values(CancelCase{"WhileTheAccountEngineRuns", "Running TAVO Account...", false, {}},
                      CancelCase{"WhileSorting", "Running TAVO Sort...", false, {}},
                      CancelCase{"BeforeTheBillEngineStarts", "Running TAVO Bill...", false, {}},
                      CancelCase{"DuringALoad",
                                 "Summary: Reading BillSummary.txt",
                                 true,
                                 {"begin", "load 8 BillSummary.txt", "end"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CProcessTAVO, CancelAfterTheBillResultNeedsItsWarning) {
    RunFixture f;
    // Result 8 is what makes the run raise the warning at which the listener cancels.
    f.AddLine("BillCntl.txt", "FAKE RESULT 8");
    // Archiving is switched on so that the absence of bill archives means something: the cancel
    // has to take effect before they are made.
    f.Process([](CControlFileProcess& p) { p.SetField_ArchiveProcessFiles(true); });
    f.listener.cancelAt =
        "TAVO Bill issued warnings.\r\n\r\nPlease see the message files for details.";
    EXPECT_FALSE(f.run->ProcessTAVO());
    EXPECT_EQ(f.Error(), "User cancelled processing.");
    for (const auto& entry : fs::directory_iterator(f.root / "Daily")) {
        // rfind with position 0 tests the start of the name alone, and 0 would mean that the name
        // begins with "Archive-Bill".
        EXPECT_NE(entry.path().filename().string().rfind("Archive-Bill", 0), 0u) << entry.path();
    }
    EXPECT_EQ(std::count(f.loader->calls.begin(), f.loader->calls.end(), "begin"), 0);
}

TEST(CProcessTAVO, DuplicateQuestionsAnsweredBothWays) {
    RunFixture f;
    f.loader->duplicates[IProcessLoader::Summary] = true;
    // False lets the duplicate be loaded, so the first run goes through with one question, for the
    // Summary file.
    f.listener.duplicateAnswer = false;
    ASSERT_TRUE(f.run->ProcessTAVO()) << f.Error();
    EXPECT_EQ(f.listener.questions, 1);

    f.listener.duplicateAnswer = true;
    // The same run object is used twice. Only the calls are cleared, which leaves the second run's
    // list to be compared by itself.
    f.loader->calls.clear();
    EXPECT_FALSE(f.run->ProcessTAVO());
    EXPECT_EQ(f.Error(), "User cancelled duplicate load.");
    // Stopping a duplicate closes the run like a failure, whereas a cancel request closes it with
    // "User cancelled processing.".
    EXPECT_EQ(f.listener.statuses.back(), "Process Complete - Errors Found");
    EXPECT_EQ(f.loader->calls,
              (std::vector<std::string>{"begin", "load 8 BillSummary.txt", "end"}));
}

TEST(CProcessTAVO, APendingCancelDoesNotTurnAFailureIntoADuplicateCancel) {
    RunFixture f;
    f.AddLine("AcctCntl.txt", "FAKE RESULT 16");
    // The cancel is set before the account engine executes, and the engine then returns 16. Its
    // failure has to be reported, not the cancel that was waiting.
    f.listener.cancelAt = "Running TAVO Account...";
    EXPECT_FALSE(f.run->ProcessTAVO());
    EXPECT_EQ(f.Error(),
              "TAVO Account: TAVO Account failed. Please see the message file or event log for "
              "details.");
}

TEST(CProcessTAVO, AMissingOutputIsNotLoadedAndTheGroupEnds) {
    RunFixture f;
    f.Flags(false, false, true, true, false, false);
    WriteText(f.File("BillSummary.txt"), "summary\r\n");
    EXPECT_FALSE(f.run->ProcessTAVO());
    EXPECT_EQ(f.Error(), "Database Loading: Unable to load Detail file '" +
                             f.File("BillDetail.txt").string() + "': The file does not exist.");
    // The run has to notice the missing file itself. The recording loader would keep the earlier
    // name and log "load 2 BillSummary.txt", which this comparison would catch.
    EXPECT_EQ(f.loader->calls,
              (std::vector<std::string>{"begin", "load 8 BillSummary.txt", "end"}));
}

TEST(CProcessTAVO, MissingFilesAreNamed) {
    // Pairs a change to a fresh fixture with the error it must lead to.
    struct Case {
        std::function<void(RunFixture&)> setUp;
        std::string error;
    };
    const std::vector<Case> cases{
        {[](RunFixture& f) { fs::remove(f.File("CurrentXsr.txt")); },
         "TAVO Account: Input file 'Daily/CurrentXsr.txt could not be found."},
        {[](RunFixture& f) {
             // With the account engine off, nothing in the run produces Detail.txt, so it has to
             // be there beforehand.
             f.Flags(false, true, false, false, false, false);
             fs::remove(f.File("Detail.txt"));
         },
         "TAVO Bill: Detail file 'Daily/Detail.txt could not be found."},
        {[](RunFixture& f) {
             f.Acct([](CControlFileAcct& a) { a.SetField_AccountCodeConversion(true, false); });
             f.Process(
                 [](CControlFileProcess& p) { p.SetField_AcctCodeConversionTable("Conv.txt"); });
         },
         "TAVO Account: Account Code Conversion file 'Daily/Conv.txt' could not be found."},
        {[](RunFixture& f) {
             f.Acct([](CControlFileAcct& a) { a.SetField_AccountCodeConversion(true, false); });
             f.Process([](CControlFileProcess& p) {
                 p.SetField_AcctCodeConversionTable("tables\\Conv.txt");
             });
             // In the definition folder, but a name with a separator is a path
             // of its own, relative to the current folder.
             fs::create_directory(f.File("tables"));
             WriteText(f.File("tables/Conv.txt"), "1,2\r\n");
         },
         "TAVO Account: Account Code Conversion file 'tables\\Conv.txt' could not be found."},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so that files removed or options set by one case do not reach
        // the next.
        RunFixture f;
        c.setUp(f);
        EXPECT_FALSE(f.run->ProcessTAVO());
        EXPECT_EQ(f.Error(), c.error);
    }
}

TEST(CProcessTAVO, AnUnregisteredEngineIsNamed) {
    RunFixture f;
    // Declared after the fixture, so it takes the place of the hive in which the fixture
    // registered its engines, and it is destroyed first.
    FakeEngines empty;  // a fresh classes hive: nothing is registered
    EXPECT_FALSE(f.run->ProcessTAVO());
    EXPECT_EQ(f.Error(),
              "TAVO Account: Unable to start TAVO Account: The class 'TAVOACCT.TAVOACCT' is not "
              "registered.");
}

TEST(CProcessTAVO, NamesLeavingTheFolderAreRefusedBeforeAnythingIsDeleted) {
    // One name climbs out directly, one is absolute, and the third enters a subfolder before
    // climbing: "sub/../../Escape.txt" comes down to "../Escape.txt".
    for (const std::string name : {"../Escape.txt", "/tmp/Escape.txt", "sub/../../Escape.txt"}) {
        RunFixture f;
        WriteText(f.File("Detail.txt"), "old\r\n");
        f.Process([&](CControlFileProcess& p) { p.SetField_BillSummaryFile(name); });
        EXPECT_FALSE(f.run->ProcessTAVO());
        EXPECT_EQ(f.Error(), "Process Control: The Bill Output Summary File '" + name +
                                 "' leaves the definition folder.");
        // Detail.txt is an output that a normal run removes or rewrites. Finding the old text
        // proves that the names are checked before the removal begins.
        EXPECT_EQ(ReadFile(f.File("Detail.txt")), "old\r\n");
        EXPECT_EQ(f.engines.Starts(Engines::AccountEngineProgID), 0);
    }
}

// An archive name that another program took with a link is not copied to:
// nothing, not even the hidden copy, is made where the link leads.
TEST(CProcessTAVO, AnArchiveNameTakenByALinkMakesNothingWhereItLeads) {
    RunFixture f;
    // A fixed clock gives the archive names a known date, 20260309. It is followed by the sequence
    // number padded to twelve digits.
    host::SetClock(std::make_shared<host::ManualClock>(vb::MakeDate(2026, 3, 9, 8, 0, 0)));
    f.Process([](CControlFileProcess& p) { p.SetField_ArchiveProcessFiles(true); });
    const fs::path elsewhere = f.root / "elsewhere";
    fs::create_directory(elsewhere);
    const fs::path archive = f.File("Archive-AcctInput-20260309-000000000001.txt");
    // The link dangles: the folder exists but copy.txt does not, so a copy that followed the link
    // would create it there.
    fs::create_symlink(elsewhere / "copy.txt", archive);
    // Non-blocking, so that the read after the run returns at once when nothing happened.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Set before the run and limited to creations. It also reports a file that was made and
    // deleted again, which the later look into the empty folder could not show.
    ASSERT_GE(::inotify_add_watch(watch, elsewhere.c_str(), IN_CREATE), 0);
    const bool ok = f.run->ProcessTAVO();
    host::SetClock(nullptr);
    char events[4096];
    // With no event waiting, a non-blocking read fails and returns -1; a positive count would mean
    // that something was created.
    const ssize_t made = ::read(watch, events, sizeof events);
    ::close(watch);
    ASSERT_TRUE(ok) << f.Error();
    EXPECT_LT(made, 0) << "a file was made where the link leads";
    EXPECT_TRUE(fs::is_empty(elsewhere));
    // A copy that fails is reported as a status and does not fail the run. The check below shows
    // that the other copies are still made.
    EXPECT_TRUE(f.listener.Saw("Archiving AcctInput failed: Unable to write '" + archive.string() +
                               "': File exists"));
    EXPECT_EQ(ReadFile(f.File("Archive-AcctDetail-20260309-000000000001.txt")), "b,2\r\na,1\r\n");
}

TEST(CProcessTAVO, BillWithoutAccountKeepsTheBillInput) {
    RunFixture f;
    f.Flags(false, true, false, false, false, false);
    // Stands in for the output of the account engine, which does not run here. The run must
    // neither remove nor change it, as the copy in BillDetail.txt shows.
    WriteText(f.File("Detail.txt"), "x,1\r\n");
    WriteText(f.File("Ident.txt"), "old ident\r\n");
    ASSERT_TRUE(f.run->ProcessTAVO()) << f.Error();
    EXPECT_EQ(ReadFile(f.File("BillDetail.txt")), "x,1\r\n");
    // The identifier file is an account output and no input of the bill engine, so it is removed
    // although nothing writes it again.
    EXPECT_FALSE(fs::exists(f.File("Ident.txt")));
    EXPECT_EQ(f.engines.Starts(Engines::AccountEngineProgID), 0);
}

TEST(CProcessTAVO, ArchiveCopiesShareOneNumberAndNeverOverwrite) {
    RunFixture f;
    host::SetClock(std::make_shared<host::ManualClock>(vb::MakeDate(2026, 3, 9, 8, 0, 0)));
    f.Process([](CControlFileProcess& p) { p.SetField_ArchiveProcessFiles(true); });
    // Occupies the name that the identifier copy will get, so that a single copy fails while the
    // rest succeed.
    WriteText(f.File("Archive-AcctIdent-20260309-000000000001.txt"), "earlier\r\n");
    const bool ok = f.run->ProcessTAVO();
    host::SetClock(nullptr);
    ASSERT_TRUE(ok) << f.Error();
    EXPECT_EQ(ReadFile(f.File("Archive-AcctInput-20260309-000000000001.txt")), "xsr\r\n");
    // Still in the engine's order, b before a, so the copy was taken before the sort touched the
    // data.
    EXPECT_EQ(ReadFile(f.File("Archive-AcctDetail-20260309-000000000001.txt")), "b,2\r\na,1\r\n");
    EXPECT_EQ(ReadFile(f.File("Archive-BillSummary-20260309-000000000001.txt")), "summary\r\n");
    EXPECT_TRUE(fs::exists(f.File("Archive-BillDetail-20260309-000000000001.txt")));
    EXPECT_EQ(ReadFile(f.File("Archive-AcctIdent-20260309-000000000001.txt")), "earlier\r\n");
    EXPECT_TRUE(f.listener.Saw("Archiving AcctIdent failed: Unable to write '" +
                               f.File("Archive-AcctIdent-20260309-000000000001.txt").string() +
                               "': File exists"));
    EXPECT_TRUE(f.listener.Saw("Archiving TAVOBILL Detail File..."));
    // The number used is written back to the process control file, from which a later run can
    // continue.
    EXPECT_NE(ReadFile(f.File("ProcessCntl.txt")).find("LastArchiveSequenceId 1\r\n"),
              std::string::npos);
    // No hidden working file whose name starts with ".tavo-" may be left behind, not even after
    // the copy that failed.
    for (const auto& entry : fs::directory_iterator(f.root / "Daily")) {
        EXPECT_NE(entry.path().filename().string().rfind(".tavo-", 0), 0u) << entry.path();
    }
}

TEST(CProcessTAVO, AnArchiveNumberThatCannotBeStoredEndsTheRunAtOnce) {
    RunFixture f;
    f.Process([](CControlFileProcess& p) { p.SetField_ArchiveProcessFiles(true); });
    ::chmod(f.File("ProcessCntl.txt").c_str(), 0444);
    EXPECT_FALSE(f.run->ProcessTAVO());
    const std::string file = f.File("ProcessCntl.txt").string();
    // The text carries no step name, because the number is stored before the first step begins.
    EXPECT_EQ(f.Error(),
              "Unable to store the archive sequence number: Unable to save control "
              "file '" +
                  file + "': File '" + file + "' is read-only.");
    // Not even a closing status is raised, unlike a failure in one of the steps.
    EXPECT_TRUE(f.listener.statuses.empty());
    EXPECT_EQ(f.engines.Starts(Engines::AccountEngineProgID), 0);
}

TEST(CProcessTAVO, TheProcessDataSourceGoesToTheEnginesOnlyAsProperties) {
    RunFixture f;
    f.Process([](CControlFileProcess& p) {
        p.SetField_UseAdminDBConnectionInformation(false);
        // A name assumed to be in no ODBC configuration. The engines merely receive it as a
        // property, so the run gets as far as loading before it matters.
        p.SetField_DSN("TavoNoSuchDsn");
        p.SetField_DSNUID("loader");
        p.SetField_DSNPWD("s3cret-pw");
    });
    EXPECT_FALSE(f.run->ProcessTAVO());
    const auto& log = f.engines.Log(Engines::AccountEngineProgID);
    EXPECT_NE(std::find(log.begin(), log.end(), "let\tDBPass\ts3cret-pw"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "let\tDBDataSource\tTavoNoSuchDsn"), log.end());
    // The data source cannot be opened: a run-time error of the loading step
    // that does not show the password.
    EXPECT_EQ(f.Error().rfind("Database Loading: Error #", 0), 0u) << f.Error();
    // The password may reach the engine's property but no text shown to the user, so the error and
    // all statuses are searched for it.
    EXPECT_EQ(f.Error().find("s3cret-pw"), std::string::npos) << f.Error();
    for (const std::string& status : f.listener.statuses) {
        EXPECT_EQ(status.find("s3cret-pw"), std::string::npos) << status;
    }
    // The data source is opened before the group begins, so the loader was not called at all.
    EXPECT_TRUE(f.loader->calls.empty());
}

}  // namespace
}  // namespace tavo

namespace tavo {
namespace {

/// Sets an environment variable for the life of the object.
class ScopedVariable {
  public:
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        const char* old = std::getenv(name);
        // Kept apart from the value, because a variable that is set but empty has to be restored
        // differently from one that was not set.
        had_ = old != nullptr;
        // Copied before setenv runs, since the pointer from getenv need not stay valid once the
        // variable is changed.
        if (had_) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() {
        if (had_) {
            setenv(name_, old_.c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }

  private:
    // Only the pointer is kept, so the name must outlive the object; a string literal does.
    const char* name_;
    bool had_ = false;
    std::string old_;
};

/// A definition run that loads only a summary file into a data source of its
/// own ("TavoProcessOwn", the SQLite database `db` named in an odbc.ini of the
/// run) instead of the administration connection.
struct OwnDataSourceRun {
    explicit OwnDataSourceRun(const test::TestDatabase& db)
        : odbcIni("ODBCINI", ini.Write("odbc.ini", "[TavoProcessOwn]\nDriver=SQLite3\nDatabase=" +
                                                       db.File().string() + "\n")
                                 .string()) {
        f.Flags(false, false, true, false, false, false);
        f.Process([](CControlFileProcess& p) {
            p.SetField_UseAdminDBConnectionInformation(false);
            p.SetField_DSN("TavoProcessOwn");
        });
        // No engine runs, so the summary file to be loaded has to be put there by hand.
        WriteText(f.File("BillSummary.txt"), "summary\r\n");
    }

    // Declaration order decides the order of construction: the folder first, because odbc.ini is
    // written into it while the variable is being initialised, then the variable, then the
    // fixture. The variable is put back before the folder holding the file is deleted.
    TempDir ini;
    ScopedVariable odbcIni;
    RunFixture f;
};

TEST(CProcessTAVO, ADefinitionsOwnDataSourceGivesTheLoaderItsDatabaseAndConfiguration) {
    test::TestDatabase db(test::DbKind::SQLite);
    if (!db.Available()) GTEST_SKIP() << db.SkipReason();
    // Creates the configuration tables that the run's own settings are read from; the next test
    // leaves them out to get the failure.
    test::CreateConfigTables(*db.Open());
    OwnDataSourceRun run(db);
    RunFixture& f = run.f;
    // Sharing ownership keeps the connection object alive after the run, so that its closed state
    // can be examined.
    std::shared_ptr<ado::Connection> used;
    std::string dialect;
    bool ownSettings = false;
    // Looked at during the load, because the loader has its original settings back once the run is
    // over. The dialect is read here too, while the run's own settings object is in use.
    f.loader->onLoad = [&] {
        used = f.loader->connection;
        ownSettings = f.loader->settings != nullptr && f.loader->settings != &f.settings;
        if (ownSettings) dialect = f.loader->settings->DBInfo()->DBTypeIdentifier();
    };
    ASSERT_TRUE(f.run->ProcessTAVO()) << f.Error();
    ASSERT_NE(used, nullptr);
    EXPECT_TRUE(ownSettings);
    EXPECT_EQ(dialect, "SQLITE");
    // Closed once the group ended; the loader is handed back the lent objects.
    EXPECT_EQ(used->State(), 0);
    EXPECT_EQ(f.loader->settings, &f.settings);
}

TEST(CProcessTAVO, AProcessDataSourceThatIsNoConfiguredDatabaseLoadsNothing) {
    test::TestDatabase db(test::DbKind::SQLite);
    if (!db.Available()) GTEST_SKIP() << db.SkipReason();
    // The database can be opened, but it holds no configuration tables, so the failure comes from
    // setting up the configuration and not from the connection.
    OwnDataSourceRun run(db);
    RunFixture& f = run.f;
    EXPECT_FALSE(f.run->ProcessTAVO());
    // The step name in front is fixed by the test. The check after it asks just that some
    // explanation follows.
    EXPECT_EQ(f.Error().rfind("Database Loading: ", 0), 0u) << f.Error();
    EXPECT_GT(f.Error().size(), std::string("Database Loading: ").size());
    EXPECT_TRUE(f.loader->calls.empty());
}

// The sort writes the bill input by replacing it: a read-only bill input is
// refused, left as it was, unless the definition removes old outputs (read-
// only ones too) before it runs.
TEST(CProcessTAVO, TheSortRefusesAReadOnlyBillInputThatIsNotRemovedFirst) {
    for (const bool remove : {false, true}) {
        SCOPED_TRACE(remove ? "old outputs removed" : "old outputs kept");
        RunFixture f;
        f.Process([remove](CControlFileProcess& p) {
            // Gives the sort a target separate from Detail.txt, so the read-only file is the
            // sort's output and not the account engine's.
            p.SetField_BillInputFile("Sorted.txt");
            p.SetField_RemoveFilesBeforeProcessing(remove);
        });
        const fs::path sorted = f.File("Sorted.txt");
        WriteText(sorted, "mine\r\n");
        ::chmod(sorted.c_str(), 0444);
        const bool ran = f.run->ProcessTAVO();
        if (remove) {
            // Deleting a file needs write permission on its folder, not on the file itself, so the
            // old read-only one can be removed and a new one written.
            EXPECT_TRUE(ran) << f.Error();
            EXPECT_EQ(ReadFile(sorted), "a,1\r\nb,2\r\n");
            continue;
        }
        EXPECT_FALSE(ran);
        EXPECT_EQ(f.Error(), "TAVO Sort: TAVO Sort failed: File '" + sorted.string() +
                                 "' is read-only.");
        EXPECT_EQ(ReadFile(sorted), "mine\r\n");
        // The mode has to remain 0444: the refusal may not change the permissions on its way to
        // failing.
        EXPECT_EQ(fs::status(sorted).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        EXPECT_EQ(f.engines.Starts(Engines::BillEngineProgID), 0);
    }
}

}  // namespace
}  // namespace tavo

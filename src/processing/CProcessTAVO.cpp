/*
 * Carries out one process definition: it locks the folder, reads the control files, clears old
 * outputs, runs the account engine, the sort and the bill engine, and loads the results into the
 * database. A local Run holds the options and everything opened, while members hold the cancel
 * flags and the step name that error texts start with. Steps end early by throwing; RunDefinition
 * turns that into lastErrorMessage_ and cleans up, and ProcessTAVO logs it. The path and name must
 * be set first, and the settings and connection too when a step needs them.
 */
#include "processing/CProcessTAVO.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

#include <signal.h>
#include <unistd.h>

#include "ado/Connection.h"
#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "platform/MAdoHelper.h"
#include "processing/CControlFileAcct.h"
#include "processing/CControlFileBill.h"
#include "processing/CControlFileProcess.h"
#include "processing/CDefinitionLock.h"
#include "processing/MProcessDefinition.h"
#include "processing/MProcessingEngines.h"
#include "utilities/CTavoEventLog.h"
#include "utilities/MAppYield.h"
#include "utilities/MLeftoverFiles.h"
#include "utilities/MProcessID.h"
#include "utilities/MReplaceFile.h"
#include "vb/Format.h"
#include "vb/RuntimeError.h"

namespace tavo {

namespace fs = std::filesystem;
namespace Engines = MProcessingEngines;

namespace {

// A local static is created on first use, so a factory can be registered during static
// initialisation whatever the order of the source files.
ProcessLoaderFactory& LoaderFactory() {
    static ProcessLoaderFactory factory;
    return factory;
}

/// A failure end with its reason; the step name is put in front.
struct RunFailure {
    std::string reason;
};
/// The cancel end.
struct RunCancelled {};

// RunFailure is a type of its own, unrelated to vb::RuntimeError, so the handlers in RunDefinition
// can tell a reason worded here from a numbered run-time error.
[[noreturn]] void Fail(std::string reason) {
    throw RunFailure{std::move(reason)};
}

bool FileExists(const std::string& path) {
    // The overload with an error code does not throw: a path that cannot be examined counts as
    // missing, as does a folder. Links are followed, so a link to a regular file passes.
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

/// Deletes a file (read-only ones too); nothing else, and errors are ignored.
void DeleteFileIfExists(const std::string& path) {
    std::error_code ec;
    // The status is taken without following links, so a link is deleted itself and its target
    // stays, and a link that leads nowhere is still removed.
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec || fs::is_directory(status) || !fs::exists(status)) return;
    ::unlink(path.c_str());
}

const char* const LineBreak = "\r\n";

}  // namespace

/// The state of one run: the control files, the options and names they give,
/// the engines and what was opened for loading. Released when the run ends.
struct CProcessTAVO::Run {
    // Fixed file names such as "AcctMsg.txt" are appended to it directly, so it has to end with a
    // separator. Names from the control file go through InFolder instead.
    std::string folder;
    /// The descriptor of the definition's lock: the run's programs inherit
    /// it, so the definition stays locked while one of them lives.
    int lock = -1;
    CControlFileProcess process;
    CControlFileAcct acct;
    CControlFileBill bill;

    bool autoIdent = false;
    bool autoSummary = false;
    bool autoDetail = false;
    bool autoResource = false;
    bool runAcct = false;
    bool runBill = false;
    bool useBulkLoad = false;
    bool useAdminConnection = false;
    bool archive = false;
    // Stays 0 unless the run archives; all copies of one run then carry the same number.
    long sequenceId = 0;
    bool exceptionProcessing = false;
    bool createXSRP = false;

    std::string acctInput, acctDetail, acctException, acctIdent, xsrp;
    std::string billInput, billSummary, billDetail, billMult;

    // Outlives the bill step because 4 changes two later texts: the closing status and the reason
    // of a failed Summary load. It is 0 when the bill engine does not run.
    long billResult = 0;
    std::unique_ptr<IProcessingEngine> acctEngine;
    std::unique_ptr<ITextFileSort> sort;
    std::unique_ptr<IProcessingEngine> billEngine;

    // Filled only when the definition brings its own login. The loader borrows both, so
    // EndLoadGroup points it back to the lent objects before it releases them.
    std::shared_ptr<ado::Connection> ownConnection;
    std::unique_ptr<CConfigSettings> ownSettings;
    // True between LoadGroupBegin and EndLoadGroup; it lets each way out of a run call
    // EndLoadGroup without asking how far the loading came.
    bool groupBegun = false;

    /// A name from the process control file resolved in the definition folder.
    std::string InFolder(const std::string& stored) const {
        return MProcessDefinition::Resolve(folder, stored);
    }
};

// Without a registered factory the loader is null. Such an object can still run the engines; only
// a run that loads files fails, in LoadOutputs.
CProcessTAVO::CProcessTAVO() : CProcessTAVO(LoaderFactory() ? LoaderFactory()() : nullptr) {}

CProcessTAVO::CProcessTAVO(std::unique_ptr<IProcessLoader> loader) : loader_(std::move(loader)) {
    if (loader_) loader_->Events(this);
}

CProcessTAVO::~CProcessTAVO() {
    // The loader holds a plain pointer to this object, so it is taken back before the members are
    // destroyed.
    if (loader_) loader_->Events(nullptr);
}

void CProcessTAVO::SetLoaderFactory(ProcessLoaderFactory factory) {
    // Affects objects made afterwards; those that exist keep the loader they were built with.
    LoaderFactory() = std::move(factory);
}

void CProcessTAVO::AdoConnectionRef(std::shared_ptr<ado::Connection> connection) {
    connection_ = std::move(connection);
}

void CProcessTAVO::DefinitionPath(const std::string& value) {
    definitionPath_ = MProcessDefinition::NormalisePath(value);
    // A flag of its own, because an empty path that was set is not the same as a path that was not
    // set.
    definitionPathSet_ = true;
}

void CProcessTAVO::Status(const std::string& text, bool yield) {
    // The listener may raise cancelFlag_ through the reference. Nothing is thrown here, so a
    // cancel takes effect at the next CheckCancel or when a program asks ProgramCancelled. That
    // also makes it usable from the handlers in RunDefinition.
    if (events_ != nullptr) events_->StatusMessage(text, cancelFlag_);
    if (yield) MAppYield::YieldIfInputPending(false);
}

void CProcessTAVO::CheckCancel() const {
    if (cancelFlag_) throw RunCancelled{};
}

bool CProcessTAVO::ProgramCancelled() {
    // Handed to the engines and the sort as their cancel question. The listener is asked only
    // until it says yes. programStopped_ then records that a program was told to stop, so that the
    // error or False it ends with is taken for the cancel and not for a failure.
    if (!cancelFlag_ && events_ != nullptr) events_->CancelCheck(cancelFlag_);
    if (cancelFlag_) programStopped_ = true;
    return cancelFlag_;
}

void CProcessTAVO::CancelEnd(Run& run) {
    EndLoadGroup(run);
    // ProcessTAVO logs this text afterwards, and LogFailure recognises a cancel by it. The status
    // goes out last, when the load group is closed and the programs have ended.
    lastErrorMessage_ = "User cancelled processing.";
    EndPrograms(run);
    Status(lastErrorMessage_);
}

void CProcessTAVO::EndPrograms(Run& run) {
    // Each waits for its program, and what that started, to end; the window
    // runs its events meanwhile.
    run.acctEngine.reset();
    // Resetting an empty pointer does nothing, so this may be called after any step and more than
    // once.
    run.sort.reset();
    run.billEngine.reset();
}

bool CProcessTAVO::ProcessTAVO() {
    // Refusals before the first step, such as a missing name or a busy definition, are logged as
    // well; success is not logged here.
    if (RunDefinition()) return true;
    LogFailure();
    return false;
}

void CProcessTAVO::LogFailure() {
    // The comparison is by exact text, so these two must match what CancelEnd and the handlers in
    // RunDefinition assign. A changed word in one place would log a cancel as an error instead of
    // a warning.
    const bool cancelled = lastErrorMessage_ == "User cancelled processing." ||
                           lastErrorMessage_ == "User cancelled duplicate load.";
    CTavoEventLog log;
    log.AddString("Process: TAVO Processing\r\nProcess Id: " + MProcessID::NewProcessID() +
                  "\r\nProcessing of the process definition '" + definitionName_ + "' " +
                  (cancelled ? "was cancelled: " : "failed: ") + lastErrorMessage_);
    // A log that cannot be written does not change the run's outcome.
    if (cancelled)
        log.WriteWarningEvent(ETavoCategoryType_Processing);
    else
        log.WriteErrorEvent(ETavoCategoryType_Processing);
}

bool CProcessTAVO::RunDefinition() {
    lastErrorMessage_.clear();
    if (!definitionPathSet_) {
        lastErrorMessage_ = "The definition path was not specified.";
        return false;
    }
    if (definitionName_.empty()) {
        lastErrorMessage_ = "The definition name was not specified.";
        return false;
    }
    if (!MProcessDefinition::IsValidName(definitionName_)) {
        lastErrorMessage_ = MProcessDefinition::InvalidNameText(definitionName_);
        return false;
    }
    // Nothing of a definition at the root of the file system is locked, read,
    // written or deleted.
    if (std::string refusal = MProcessDefinition::FolderRefusal(definitionPath_, definitionName_);
        !refusal.empty()) {
        lastErrorMessage_ = refusal;
        return false;
    }
    // An object can run more than once. A cancel left from the run before would otherwise end this
    // one at its first CheckCancel, and an old duplicate answer would replace the reason of a new
    // failure.
    cancelFlag_ = false;
    programStopped_ = false;
    duplicateCancelled_ = false;
    stepName_.clear();
    loadKind_.clear();

    // The definition runs once at a time, in any process: a run that finds
    // another one at work leaves everything to it. The lock outlives the
    // run's engines, which end with `run`; each of them holds it too, should
    // it outlive this object.
    const std::string folder = MProcessDefinition::Folder(definitionPath_, definitionName_);
    CDefinitionLock lock;
    std::string reason;
    switch (lock.Take(folder, reason)) {
        case CDefinitionLock::Result::Taken:
            break;
        case CDefinitionLock::Result::Busy:
            lastErrorMessage_ = CDefinitionLock::BusyText(definitionName_);
            return false;
        case CDefinitionLock::Result::Failed:
            lastErrorMessage_ = "Error loading process control file: " + reason;
            return false;
    }

    // What a run or a save killed halfway left is no one's now.
    MLeftoverFiles::RemoveWhatEndedProgramsLeft(folder);

    Run run;
    run.folder = folder;
    run.lock = lock.Descriptor();
    run.process.DefinitionPath(definitionPath_);
    run.process.DefinitionName(definitionName_);
    if (!run.process.LoadFile()) {
        lastErrorMessage_ = "Error loading process control file: " + run.process.LastErrorMessage();
        return false;
    }
    run.process.GetField_AutoLoadIdentFile(run.autoIdent);
    run.process.GetField_AutoLoadSummaryFile(run.autoSummary);
    run.process.GetField_AutoLoadDetailFile(run.autoDetail);
    run.process.GetField_AutoLoadResourceFile(run.autoResource);
    run.process.GetField_RunTAVOAcct(run.runAcct);
    run.process.GetField_RunTAVOBill(run.runBill);
    run.process.GetField_UseBulkLoadInterface(run.useBulkLoad);
    run.process.GetField_UseAdminDBConnectionInformation(run.useAdminConnection);
    if (run.runAcct || run.runBill) {
        // Read only when an engine runs, so a run that just loads files makes no copies and uses
        // up no sequence number.
        run.process.GetField_ArchiveProcessFiles(run.archive);
        // A number that cannot be stored would be handed out again by every
        // later run, whose copies would then be skipped.
        if (run.archive && !run.process.GetField_ArchiveSequenceId(run.sequenceId)) {
            lastErrorMessage_ =
                "Unable to store the archive sequence number: " + run.process.LastErrorMessage();
            return false;
        }
    }

    // From here on steps report by throwing, and each handler closes the load group and ends the
    // programs before it sends its status. Exceptions of other types are not caught here.
    try {
        RunSteps(run);
        return true;
    } catch (const RunCancelled&) {
        CancelEnd(run);
    } catch (const RunFailure& failure) {
        EndLoadGroup(run);
        // Refusing a duplicate makes the load fail, so that answer is put in place of the loader's
        // reason. Other failures carry the step, as in "TAVO Bill: Unable to start TAVOBILL: ...".
        lastErrorMessage_ = duplicateCancelled_ ? "User cancelled duplicate load."
                                                : stepName_ + ": " + failure.reason;
        EndPrograms(run);
        Status("Process Complete - Errors Found");
    } catch (const vb::RuntimeError& error) {
        // The error of a program stopped for the cancel request.
        if (programStopped_) {
            CancelEnd(run);
            return false;
        }
        EndLoadGroup(run);
        lastErrorMessage_ =
            duplicateCancelled_
                ? "User cancelled duplicate load."
                : stepName_ + ": Error #" + std::to_string(error.Number) + ": " + error.Description;
        EndPrograms(run);
        Status("Process Complete - Errors Found");
    }
    return false;
}

void CProcessTAVO::RunSteps(Run& run) {
    if (!run.autoIdent && !run.autoSummary && !run.autoDetail && !run.autoResource &&
        !run.runAcct && !run.runBill) {
        Fail("Nothing to do!");
    }

    // The name is set before the work it describes, because a handler puts it in front of whatever
    // goes wrong until the next step sets its own.
    stepName_ = "ACCT control file";
    run.acct.DefinitionPath(definitionPath_);
    run.acct.DefinitionName(definitionName_);
    if (!run.acct.LoadFile()) Fail("Error loading control file: " + run.acct.LastErrorMessage());
    stepName_ = "BILL control file";
    run.bill.DefinitionPath(definitionPath_);
    run.bill.DefinitionName(definitionName_);
    if (!run.bill.LoadFile()) Fail("Error loading control file: " + run.bill.LastErrorMessage());

    run.process.GetField_AcctInputFile(run.acctInput);
    run.process.GetField_AcctOutputDetailFile(run.acctDetail);
    run.process.GetField_AcctOutputExceptionFile(run.acctException);
    run.process.GetField_AcctOutputIdentFile(run.acctIdent);
    run.process.GetField_XSRPFile(run.xsrp);
    run.process.GetField_BillInputFile(run.billInput);
    run.process.GetField_BillSummaryFile(run.billSummary);
    run.process.GetField_BillDetailFile(run.billDetail);
    run.process.GetField_BillMultFile(run.billMult);
    run.process.GetField_CreateXSRPFile(run.createXSRP);
    run.acct.GetField_ExceptionFileProcessing(run.exceptionProcessing);

    // This has to come before RemoveOldOutputs, which deletes under these very names, and after
    // all names and options it judges have been read.
    CheckWrittenFilesStayInFolder(run);
    RemoveOldOutputs(run);
    if (run.runAcct) {
        RunAccountEngine(run);
        // The sort belongs to the account step: it turns the account detail into the bill input.
        // Without the account engine, the bill engine works on the bill input already in the
        // folder.
        RunSort(run);
    }
    CheckCancel();
    if (run.runBill) RunBillEngine(run);
    CheckCancel();
    // Loading comes last because it reads what the engines have just written; when neither ran, it
    // reads the files that are already there.
    if (run.autoSummary || run.autoDetail || run.autoIdent || run.autoResource) LoadOutputs(run);

    // The outcome is told once the run's programs have ended: nothing is left
    // to stop after it.
    EndPrograms(run);
    if (run.billResult == 4) {
        Status(std::string("Processing Complete!") + LineBreak + LineBreak +
                   "One or more rate codes were missing. See TAVOBILL message file for more "
                   "information.",
               /*yield=*/true);
    } else {
        // No CheckCancel follows, so a request that arrives with this last status does not turn a
        // finished run into a cancelled one.
        Status("Processing Complete!", /*yield=*/true);
    }
}

bool CProcessTAVO::RemovesOldOutputs(const Run& run) const {
    bool remove = false;
    run.process.GetField_RemoveFilesBeforeProcessing(remove);
    // A run in which no engine runs makes no output again: deleting would
    // take away the very files its loads read.
    return remove && (run.runAcct || run.runBill);
}

void CProcessTAVO::CheckWrittenFilesStayInFolder(const Run& run) {
    // The names are the process control file's.
    stepName_ = "Process Control";
    MProcessDefinition::RunFiles files;
    files.runAcct = run.runAcct;
    files.runBill = run.runBill;
    run.process.GetField_RemoveFilesBeforeProcessing(files.removeOldOutputs);
    files.exceptionProcessing = run.exceptionProcessing;
    files.createXsrp = run.createXSRP;
    files.acctDetail = run.acctDetail;
    files.acctIdent = run.acctIdent;
    files.acctException = run.acctException;
    files.xsrp = run.xsrp;
    // The bill input is named here too: it is not merely read, since the sort writes it and
    // RemoveOldOutputs may delete it.
    files.billInput = run.billInput;
    files.billSummary = run.billSummary;
    files.billDetail = run.billDetail;
    if (std::string refusal = MProcessDefinition::RunFilesRefusal(run.folder, files);
        !refusal.empty())
        Fail(refusal);
}

void CProcessTAVO::RemoveOldOutputs(Run& run) {
    if (!RemovesOldOutputs(run)) return;
    // The bill engine without the account engine reads the bill input that
    // is in the folder, under whichever name it is also known (by default the
    // account detail output is the same file).
    const fs::path billInput = fs::path(run.InFolder(run.billInput)).lexically_normal();
    // Names are compared after their dots are resolved as text, so "./Detail.txt" and "Detail.txt"
    // in one folder count as the same file. With the account engine in the run nothing is held
    // back, as the sort makes the bill input anew.
    const auto remove = [&](const std::string& path) {
        if (!run.runAcct && fs::path(path).lexically_normal() == billInput) return;
        DeleteFileIfExists(path);
    };
    remove(run.InFolder(run.acctDetail));
    remove(run.folder + "AcctResults.txt");
    remove(run.folder + "AcctMsg.txt");
    // The exception file, like the XSRP file below, is deleted only when the options say that it
    // is in use; otherwise a file of that name stays.
    if (run.exceptionProcessing) remove(run.InFolder(run.acctException));
    remove(run.InFolder(run.acctIdent));
    if (run.createXSRP) remove(run.InFolder(run.xsrp));
    remove(run.InFolder(run.billInput));
    remove(run.InFolder(run.billSummary));
    remove(run.InFolder(run.billDetail));
    remove(run.folder + "BillResults.txt");
    remove(run.folder + "BillMsg.txt");
}

void CProcessTAVO::LetDatabase(const Run& run, IProcessingEngine& engine) {
    std::string dsn, user, password;
    // The login comes either from the lent settings or from the definition, so the settings are
    // required for the administrator's connection alone. Both engines get their database values
    // through here.
    if (run.useAdminConnection) {
        if (settings_ == nullptr) Fail("Config Settings reference not set.");
        dsn = settings_->DataSourceName();
        user = settings_->DataSourceUserID();
        password = settings_->DataSourcePassword();
    } else {
        run.process.GetField_DSN(dsn);
        run.process.GetField_DSNUID(user);
        run.process.GetField_DSNPWD(password);
    }
    engine.Let("DBDataSource", dsn);
    engine.Let("DBUser", user);
    engine.Let("DBPass", password);
    bool generate = false;
    run.process.GetField_GenerateODBCINF(generate);
    engine.Let("CreateDBInf", generate ? "Y" : "N");
}

void CProcessTAVO::RunAccountEngine(Run& run) {
    stepName_ = "TAVO Account";
    std::string reason;
    // The engine is stored in the run before anything else can fail, so the handlers can end its
    // program. The callback captures this object, which outlives the Run that holds the engine.
    run.acctEngine = Engines::CreateEngine(
        Engines::AccountEngineProgID, reason, [this] { return ProgramCancelled(); }, run.lock);
    if (run.acctEngine == nullptr) Fail("Unable to start TAVO Account: " + reason);
    IProcessingEngine& engine = *run.acctEngine;
    engine.Let("Path", run.folder);
    if (!FileExists(run.InFolder(run.acctInput))) {
        Fail("Input file '" + definitionName_ + "/" + run.acctInput + " could not be found.");
    }
    // The engine is given the stored name and finds the file through "Path", while the check above
    // needs the resolved path. Files that must exist are checked before Execute, so a missing one
    // is reported by name.
    engine.Let("InputFile", run.acctInput);
    engine.Let("DetailFile", run.acctDetail);
    if (run.createXSRP) {
        engine.Let("CreateXSRPFile", "Yes");
        engine.Let("XSRPFile", run.xsrp);
    }
    bool convert = false, sorted = false;
    run.acct.GetField_AccountCodeConversion(convert, sorted);
    if (convert) {
        std::string table;
        run.process.GetField_AcctCodeConversionTable(table);
        // A name with a separator is a path of its own (absolute, or relative
        // to the current folder).
        if (table.find_first_of("/\\") != std::string::npos) {
            if (!FileExists(MProcessDefinition::FileName(table))) {
                Fail("Account Code Conversion file '" + table + "' could not be found.");
            }
        } else if (!FileExists(run.folder + table)) {
            Fail("Account Code Conversion file '" + definitionName_ + "/" + table +
                 "' could not be found.");
        }
        engine.Let("AccCodeConvTable", table);
    }
    engine.Let("ResultsFile", "AcctResults.txt");
    if (!FileExists(run.folder + "AcctCntl.txt")) {
        Fail("Account Code Control file '" + definitionName_ + "/AcctCntl.txt" +
             " could not be found.");
    }
    engine.Let("ControlFile", "AcctCntl.txt");
    engine.Let("MessageFile", "AcctMsg.txt");
    // Without exception processing the engine is not told of an exception file at all.
    if (run.exceptionProcessing) engine.Let("ExceptionFile", run.acctException);
    engine.Let("IdentFile", run.acctIdent);
    LetDatabase(run, engine);

    Status("Running TAVO Account...", /*yield=*/true);
    const long result = engine.Execute();
    // 16 ends the run, 8 is only announced, and any other number passes without a word.
    if (result == 16) {
        Fail("TAVO Account failed. Please see the message file or event log for details.");
    }
    if (result == 8) Status("TAVO Account issued warnings...");

    // Copies are made once a result of 16 is ruled out and before the cancel check, so a cancel
    // raised by now still leaves them complete. Files that do not exist are skipped by
    // ArchiveProcessFile.
    if (run.archive) {
        Status("Archiving TAVOACCT Input File...");
        ArchiveProcessFile(run.InFolder(run.acctInput), "AcctInput", run.sequenceId);
        Status("Archiving TAVOACCT Detail File...");
        ArchiveProcessFile(run.InFolder(run.acctDetail), "AcctDetail", run.sequenceId);
        Status("Archiving TAVOACCT Exception File...");
        ArchiveProcessFile(run.InFolder(run.acctException), "AcctException", run.sequenceId);
        Status("Archiving TAVOACCT Ident File...");
        ArchiveProcessFile(run.InFolder(run.acctIdent), "AcctIdent", run.sequenceId);
    }
    CheckCancel();
}

void CProcessTAVO::RunSort(Run& run) {
    stepName_ = "TAVO Sort";
    std::string reason;
    run.sort = Engines::CreateSort(
        reason, [this] { return ProgramCancelled(); }, run.lock);
    if (run.sort == nullptr) Fail("Unable to start TAVO Sort: " + reason);
    const std::string input = run.InFolder(run.acctDetail);
    if (!FileExists(input)) {
        Fail("Input file '" + definitionName_ + "/" + run.acctDetail + " could not be found.");
    }
    // The sort receives full paths, unlike the engines, which get a folder and names. Its output
    // is the file that RunBillEngine later requires as its input.
    run.sort->InputFilename(input);
    run.sort->OutputFileName(run.InFolder(run.billInput));
    Status("Running TAVO Sort...", /*yield=*/true);
    if (run.sort->Sort()) return;
    // A sort stopped for the cancel request ends the run as cancelled.
    if (programStopped_) throw RunCancelled{};
    // The text is asked of the sort's program, so run.sort must still be alive; it is released
    // later, in EndPrograms.
    Fail("TAVO Sort failed: " + run.sort->LastErrorMessage());
}

void CProcessTAVO::RunBillEngine(Run& run) {
    stepName_ = "TAVO Bill";
    std::string reason;
    run.billEngine = Engines::CreateEngine(
        Engines::BillEngineProgID, reason, [this] { return ProgramCancelled(); }, run.lock);
    if (run.billEngine == nullptr) Fail("Unable to start TAVOBILL: " + reason);
    IProcessingEngine& engine = *run.billEngine;
    engine.Let("Path", run.folder);
    engine.Let("SummaryFile", run.billSummary);
    // After an account step this file comes from the sort; otherwise it must have been in the
    // folder before the run.
    if (!FileExists(run.InFolder(run.billInput))) {
        Fail("Detail file '" + definitionName_ + "/" + run.billInput + " could not be found.");
    }
    engine.Let("DetailFileIn", run.billInput);
    engine.Let("DetailFileOut", run.billDetail);
    engine.Let("ResultsFile", "BillResults.txt");
    if (!FileExists(run.folder + "BillCntl.txt")) {
        Fail("Control file '" + definitionName_ + "/BillCntl.txt could not be found.");
    }
    engine.Let("ControlFile", "BillCntl.txt");
    engine.Let("MessageFile", "BillMsg.txt");
    std::string prorateType;
    long prorateCount = 0;
    run.bill.GetField_Prorate(prorateType, prorateCount);
    // The table is named only when the bill control file holds at least one prorate entry.
    if (prorateCount > 0) engine.Let("MultTableFile", run.billMult);
    LetDatabase(run, engine);

    Status("Running TAVO Bill...", /*yield=*/true);
    // The status just before yields to the window, so a click on Cancel that was waiting is
    // noticed here and the engine is not started.
    CheckCancel();
    run.billResult = engine.Execute();
    if (run.billResult == 16) {
        Fail("TAVO Bill failed. Please see the message file or event log for details.");
    }
    if (run.billResult == 8) {
        Status(std::string("TAVO Bill issued warnings.") + LineBreak + LineBreak +
               "Please see the message files for details.");
    } else if (run.billResult == 4) {
        Status("Warning: One or more rate codes were not found during TAVO Bill processing.");
    }
    // Here the check stands before the copies: a bill step cancelled by now archives neither its
    // summary nor its detail file.
    CheckCancel();
    if (run.archive) {
        Status("Archiving TAVOBILL Summary File...");
        ArchiveProcessFile(run.InFolder(run.billSummary), "BillSummary", run.sequenceId);
        Status("Archiving TAVOBILL Detail File...");
        ArchiveProcessFile(run.InFolder(run.billDetail), "BillDetail", run.sequenceId);
    }
}

void CProcessTAVO::LoadOutputs(Run& run) {
    stepName_ = "Database Loading";
    if (settings_ == nullptr) Fail("Config Settings reference not set.");
    if (loader_ == nullptr) Fail("The server file loader is not available.");
    // The lent settings are given first and replaced below when the definition has its own login,
    // so the loader does not work with settings from an earlier run.
    loader_->ConfigSettingsRef(settings_);
    std::shared_ptr<ado::Connection> connection;
    if (run.useAdminConnection) {
        if (connection_ == nullptr) Fail("ADO Connection not set.");
        connection = connection_;
    } else {
        OpenOwnConnection(run);
        connection = run.ownConnection;
        loader_->ConfigSettingsRef(run.ownSettings.get());
    }
    loader_->AdoConnectionRef(connection);
    loader_->LoadGroupBegin();
    // Set only after LoadGroupBegin has returned, so a group that failed to begin is not ended.
    run.groupBegun = true;

    // The four loads share one group and run in this order. LoadOne throws on the first failure,
    // which skips the rest and leaves closing the group to the handler. The Resource load reads
    // the account detail file.
    LoadOne(run, run.autoSummary, run.billSummary, "Summary", IProcessLoader::Summary,
            "Unable to load Summary file '");
    LoadOne(run, run.autoDetail, run.billDetail, "Detail", IProcessLoader::Detail,
            "Unable to load Detail file '");
    LoadOne(run, run.autoIdent, run.acctIdent, "Ident", IProcessLoader::Ident,
            "Unable to load Ident file '");
    LoadOne(run, run.autoResource, run.acctDetail, "Resource", IProcessLoader::ResourceUtil,
            "Unable to load Resource Utilization file '");
    EndLoadGroup(run);
}

void CProcessTAVO::OpenOwnConnection(Run& run) {
    std::string dsn, user, password;
    run.process.GetField_DSN(dsn);
    run.process.GetField_DSNUID(user);
    run.process.GetField_DSNPWD(password);
    run.ownConnection = std::make_shared<ado::Connection>();
    // A failure to open is a run-time error of this step.
    run.ownConnection->Open(MAdoHelper::MakeConnectionString(dsn, user, password, "", ""));
    // The loader's ids and dialect come from the database it loads into; the
    // object prefix stays the administrator's.
    const std::string prefix = settings_->DatabaseObjectPrefix();
    run.ownSettings = std::make_unique<CConfigSettings>();
    run.ownSettings->SetConnectionString(
        MAdoHelper::MakeConnectionString(dsn, user, password, "", prefix));
    run.ownSettings->Load();
    // Load is judged by its message: an empty text means success, and anything else becomes the
    // reason of this step's failure.
    if (!run.ownSettings->LastErrorMessage().empty()) {
        Fail(run.ownSettings->LastErrorMessage());
    }
}

void CProcessTAVO::EndLoadGroup(Run& run) {
    if (!run.groupBegun) return;
    // Cleared before the loader is called: if LoadGroupEnd raises an error, the handler's own call
    // to this method returns at once instead of ending the group a second time.
    run.groupBegun = false;
    loader_->LoadGroupEnd();
    // The loader goes back to the lent connection and settings first, because the lines below
    // destroy the ones it was using.
    loader_->AdoConnectionRef(connection_);
    loader_->ConfigSettingsRef(settings_);
    run.ownSettings.reset();
    if (run.ownConnection != nullptr) {
        run.ownConnection->Close();
        run.ownConnection.reset();
    }
}

void CProcessTAVO::LoadOne(Run& run, bool flag, const std::string& stored, const char* kind,
                           IProcessLoader::LoadType type, const char* failureText) {
    if (!flag) return;
    // A cancel raised during one load is acted on here, before the next selected file is touched.
    CheckCancel();
    // StatusMessage puts this word in front of the loader's own messages, so it has to be set
    // before the load starts.
    loadKind_ = kind;
    const std::string file = run.InFolder(stored);
    Status(std::string("Loading ") + kind + " file into database...", /*yield=*/true);
    // The loader keeps its earlier file name for a missing one, so such a
    // load would read another file.
    if (!FileExists(file)) Fail(failureText + file + "': The file does not exist.");
    loader_->FileName(file);
    loader_->UseBulkLoad(run.useBulkLoad);
    // Cleared for each file, so that the flag can only come from a question asked during this load
    // and a plain failure is not reported as a refused duplicate.
    duplicateCancelled_ = false;
    if (loader_->LoadFileFromCBS(type)) return;
    std::string text = failureText + file + "': " + loader_->LastErrorMessage();
    // A bill result of 4 means missing rate codes, a likely reason for a Summary file to be
    // refused, so the hint is added to that load alone.
    if (type == IProcessLoader::Summary && run.billResult == 4) {
        text += std::string(LineBreak) + "Rate codes may be missing.";
    }
    Fail(text);
}

void CProcessTAVO::ArchiveProcessFile(const std::string& file, const std::string& kind,
                                      long sequenceId) {
    // A missing file is no error: an output the engine did not write simply gets no copy. Other
    // troubles are told through Status and do not end the run.
    if (!FileExists(file)) return;
    char sequence[32];
    // Twelve digits with leading zeros keep the copies of a day in number order when sorted by
    // name: 42 gives a name ending in "-000000000042.txt". The buffer also has room for the
    // longest value of a 64-bit long.
    std::snprintf(sequence, sizeof sequence, "%012ld", sequenceId);
    const std::string archive =
        MProcessDefinition::Folder(definitionPath_, definitionName_) + "Archive-" + kind + "-" +
        vb::Format(vb::Variant(host::Today()), "yyyymmdd") + "-" + sequence + ".txt";
    // The copy is made whole under a hidden name and then linked to its
    // archive name, which fails when that name exists: no copy is overwritten
    // or left half-written. A name that is taken (by a link too, which the
    // hidden name would be made beside the file it leads to) is not copied.
    std::error_code ec;
    std::string reason;
    if (fs::exists(fs::symlink_status(archive, ec))) {
        Status("Archiving " + kind + " failed: Unable to write '" + archive +
               "': " + std::strerror(EEXIST));
        return;
    }
    // After a successful link the file has two names, and the unlink below takes away the hidden
    // one only. When the copy or the link fails, the same unlink clears what was made.
    const std::string temporary = MReplaceFile::TemporaryName(archive);
    if (!fs::copy_file(file, temporary, ec)) {
        reason = "Unable to copy '" + file + "': " + ec.message();
    } else if (::link(temporary.c_str(), archive.c_str()) != 0) {
        reason = "Unable to write '" + archive + "': " + std::strerror(errno);
    }
    ::unlink(temporary.c_str());
    if (!reason.empty()) Status("Archiving " + kind + " failed: " + reason);
}

void CProcessTAVO::StatusMessage(const std::string& Msg) {
    // Called by the loader. The text goes on to the run's listener as, for example, "Summary: "
    // and the message, and the listener may raise the cancel flag in return.
    Status(loadKind_ + ": " + Msg);
}

void CProcessTAVO::SummaryDuplicateData(vb::Date StartDate, vb::Date EndDate,
                                        const std::string& SourceSystem, bool& CancelFlag) {
    if (events_ != nullptr)
        events_->SummaryDuplicateData(StartDate, EndDate, SourceSystem, CancelFlag);
    // The answer replaces the flag instead of adding to it, so a Yes also lowers an earlier cancel
    // until the listener raises it again with a later event. Without a listener the loader's own
    // value stands.
    cancelFlag_ = CancelFlag;
    if (CancelFlag) duplicateCancelled_ = true;
}

void CProcessTAVO::DetailDuplicateData(vb::Date StartDate, vb::Date EndDate,
                                       const std::string& AccountCode, bool& CancelFlag) {
    if (events_ != nullptr)
        events_->DetailDuplicateData(StartDate, EndDate, AccountCode, CancelFlag);
    cancelFlag_ = CancelFlag;
    // Makes RunDefinition report the refused duplicate in place of the loader's error when the
    // load then fails.
    if (CancelFlag) duplicateCancelled_ = true;
}

// Progress is not passed on, and the loader's cancel flag is left as it came, so no load is
// stopped from here.
void CProcessTAVO::PercentDone(long, bool&) {}

}  // namespace tavo

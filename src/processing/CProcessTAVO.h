#pragma once

#include <memory>
#include <string>

#include "processing/IProcessLoader.h"
#include "vb/OleDate.h"
#include "vb/Variant.h"

namespace tavo {

class CConfigSettings;
class CControlFileAcct;
class CControlFileBill;
class CControlFileProcess;
class IProcessingEngine;

namespace ado {
class Connection;
}

/// What a run tells the window that started it. Every event carries the run's
/// cancel flag by reference: True asks the run to stop at its next cancel
/// point; in a duplicate question it makes the loader give up that file.
class IProcessTAVOEvents {
  public:
    virtual ~IProcessTAVOEvents() = default;
    /// Progress, warnings and the outcome.
    virtual void StatusMessage(const std::string& Msg, bool& CancelFlag) = 0;
    /// For a message the listener is to confirm; the run never raises it.
    virtual void StatusMessageWithWait(const std::string& Msg, bool& CancelFlag) = 0;
    virtual void SummaryDuplicateData(vb::Date StartDate, vb::Date EndDate,
                                      const std::string& SourceSystem, bool& CancelFlag) = 0;
    virtual void DetailDuplicateData(vb::Date StartDate, vb::Date EndDate,
                                     const std::string& AccountCode, bool& CancelFlag) = 0;
    /// Asked about every 50 ms while an engine or the sort program works
    /// (after the thread yielded): True in CancelFlag stops that program at
    /// once and the run takes its cancel end.
    virtual void CancelCheck(bool& CancelFlag) { (void)CancelFlag; }
};

/// One processing run of a process definition: its control files are read,
/// old outputs removed when asked, the account engine, the sort and the bill
/// engine run over the definition folder's files, the process files archived
/// into the folder, and the engines' outputs loaded into the database, all
/// loads of a run in one load group.
///
/// Calling order: `Events`, `AdoConnectionRef`, `ConfigSettingsRef`,
/// `DefinitionPath`, `DefinitionName`, then `ProcessTAVO`; after False,
/// `LastErrorMessage`. One object serves any number of runs, one at a time.
///
/// A run holds the lock of its definition folder (`CDefinitionLock`) from
/// before it reads the process control file until its engines have ended; a
/// run of a definition that another run, in this process or another, holds
/// is refused at once with "The process definition '<name>' is already being
/// processed." and touches nothing. The engine and sort programs, and every
/// program they start, end when the program that started them ends, however
/// it ends, and the lock is held for them until the last of them has ended
/// (win/ChildGuard_p.h). Once it holds the lock, a run removes the hidden
/// temporary files and sort work folders that a run or save of a program
/// that has ended left in the folder. A definition whose folder is gone
/// fails there, at its control-file step, naming the folder; no engine
/// starts. A definition whose folder is the root of the file system (a link
/// to it) is refused before anything is locked, read, written or deleted
/// (`MProcessDefinition::FolderRefusal`); a run whose files would be written
/// or deleted there (through a link inside the folder) fails at its "Process
/// Control" step, before any file is deleted or an engine starts
/// (`MProcessDefinition::RunFilesRefusal`).
///
/// A cancel request reaches the run with any event; while an engine or the
/// sort program works it is asked for (`CancelCheck`), and the program is
/// stopped (asked to end, killed after a short grace) before the run ends.
/// The run's last status ("Processing Complete!", "Process Complete - Errors
/// Found", "User cancelled processing.") comes once its programs have ended.
///
/// What a failure or a kill leaves: control files old or new; each archive
/// copy complete or absent (a hidden ".tavo-" temporary may remain after a
/// kill); each load all or nothing, the loads committed before it staying in
/// their group, which is always ended. The database password reaches an
/// engine only as its `DBPass` property; no text of the run holds it.
class CProcessTAVO : private IProcessLoaderEvents {
  public:
    /// The loader comes from the installed factory (`SetLoaderFactory`).
    CProcessTAVO();
    explicit CProcessTAVO(std::unique_ptr<IProcessLoader> loader);
    ~CProcessTAVO() override;
    CProcessTAVO(const CProcessTAVO&) = delete;
    CProcessTAVO& operator=(const CProcessTAVO&) = delete;

    /// Installs what makes the loader of new run objects (the server feed
    /// loader); without one, a run's loads fail with "The server file loader
    /// is not available.".
    static void SetLoaderFactory(ProcessLoaderFactory factory);

    /// Who hears the run's events (not owned; nullptr for nobody).
    void Events(IProcessTAVOEvents* events) { events_ = events; }
    /// The administrator's connection, used only for loading when the
    /// definition asks for it.
    void AdoConnectionRef(std::shared_ptr<ado::Connection> connection);
    void ConfigSettingsRef(CConfigSettings* settings) { settings_ = settings; }

    const std::string& DefinitionName() const { return definitionName_; }
    void DefinitionName(const std::string& value) { definitionName_ = value; }
    const std::string& DefinitionPath() const { return definitionPath_; }
    /// Appends a missing "/"; "" is stored as "/".
    void DefinitionPath(const std::string& value);
    vb::Variant LastErrorMessage() const { return vb::Variant(lastErrorMessage_); }

    /// Runs the definition; True when every step it asks for succeeded.
    /// Failures give False with the reason in `LastErrorMessage`, which the
    /// run also leaves in the product's event log as a processing entry
    /// ("Processing of the process definition '<name>' failed: " and the
    /// reason; a cancel as a warning, "... was cancelled: "), so the event
    /// log the windows offer after a run holds the outcome also when nothing
    /// else wrote to it (no engine registered, a missing input file).
    bool ProcessTAVO();

  private:
    struct Run;

    bool RunDefinition();
    /// The event log entry of a run that returned False.
    void LogFailure();

    void StatusMessage(const std::string& Msg) override;
    void SummaryDuplicateData(vb::Date StartDate, vb::Date EndDate, const std::string& SourceSystem,
                              bool& CancelFlag) override;
    void DetailDuplicateData(vb::Date StartDate, vb::Date EndDate, const std::string& AccountCode,
                             bool& CancelFlag) override;
    void PercentDone(long PctDone, bool& CancelFlag) override;

    void Status(const std::string& text, bool yield = false);
    void RunSteps(Run& run);
    bool RemovesOldOutputs(const Run& run) const;
    void CheckWrittenFilesStayInFolder(const Run& run);
    void RemoveOldOutputs(Run& run);
    void LetDatabase(const Run& run, IProcessingEngine& engine);
    void RunAccountEngine(Run& run);
    void RunSort(Run& run);
    void RunBillEngine(Run& run);
    void LoadOutputs(Run& run);
    void OpenOwnConnection(Run& run);
    void EndLoadGroup(Run& run);
    void LoadOne(Run& run, bool flag, const std::string& file, const char* kind,
                 IProcessLoader::LoadType type, const char* failureText);
    void ArchiveProcessFile(const std::string& file, const std::string& kind, long sequenceId);
    void CheckCancel() const;
    void CancelEnd(Run& run);
    /// Releases the run's engines and sort, waiting for their programs to end.
    void EndPrograms(Run& run);
    /// The cancel question of a working engine or sort program.
    bool ProgramCancelled();

    std::unique_ptr<IProcessLoader> loader_;
    IProcessTAVOEvents* events_ = nullptr;
    std::shared_ptr<ado::Connection> connection_;
    CConfigSettings* settings_ = nullptr;
    std::string definitionName_;
    std::string definitionPath_;
    bool definitionPathSet_ = false;
    std::string lastErrorMessage_;
    bool cancelFlag_ = false;
    /// Set when a program was stopped for a cancel request.
    bool programStopped_ = false;
    /// Set when a duplicate question of the current load was answered with
    /// cancel.
    bool duplicateCancelled_ = false;
    std::string loadKind_;
    std::string stepName_;
};

}  // namespace tavo

#pragma once

#include <string>

#include "processing/CProcessTAVO.h"

namespace tavo {

/// What a window running a definition shows of the run's progress.
class IProcessRunView {
  public:
    virtual ~IProcessRunView() = default;
    /// The status bar's text.
    virtual void StatusText(const std::string& text) = 0;
    /// Paints the window now (the run holds the thread between its yields).
    virtual void Repaint() = 0;
};

/// A run as the definition list and the definition editor see it: idle,
/// running, or running with a cancel request (the Process button's caption
/// and `Tag`), and the answers the window gives to the run's events. Both
/// windows hand it to their `CProcessTAVO` as its event listener.
class CProcessRunState : public IProcessTAVOEvents {
  public:
    static constexpr const char* ProcessCaption = "Process";
    static constexpr const char* CancelCaption = "Cancel Processing";
    /// The status line from a cancel request until the run's next status.
    static constexpr const char* CancellingText = "Cancelling processing...";

    explicit CProcessRunState(IProcessRunView& view) : view_(view) {}

    bool Running() const { return running_; }
    /// "CANCEL" from a cancel request until the run ends, else "".
    const std::string& Tag() const { return tag_; }
    bool CancelRequested() const { return tag_ == "CANCEL"; }
    /// The Process button's caption.
    const char* Caption() const { return running_ ? CancelCaption : ProcessCaption; }

    /// The run's last status message: what the windows tell after the run
    /// (a cancel request's "Cancelling processing..." is not the run's).
    /// "" before the first one of a run.
    const std::string& LastStatus() const { return lastStatus_; }

    /// Enters the running state (no cancel request). The list window's
    /// button reaches to the right edge of its Close button meanwhile; the
    /// editor's doubles. Returns the width the button has during the run;
    /// `End` gives back the width for after it.
    int BeginList(int width, int processLeft, int closeLeft, int closeWidth);
    int BeginEditor(int width);
    /// Leaves the running state; the button's width for the idle state. A
    /// status line that still says "Cancelling processing..." (the request
    /// came when nothing was left to stop) shows the run's last status again.
    int End();
    /// A click on the button while a run is going: the status line says the
    /// cancel is under way; the request reaches the run with its next event
    /// (while an engine works, within about 50 ms, and the engine is stopped).
    void RequestCancel();

    // The run's events.
    void StatusMessage(const std::string& Msg, bool& CancelFlag) override;
    void StatusMessageWithWait(const std::string& Msg, bool& CancelFlag) override;
    void SummaryDuplicateData(vb::Date StartDate, vb::Date EndDate,
                              const std::string& SourceSystem, bool& CancelFlag) override;
    void DetailDuplicateData(vb::Date StartDate, vb::Date EndDate,
                             const std::string& AccountCode, bool& CancelFlag) override;
    void CancelCheck(bool& CancelFlag) override;

    /// Before a run: when the definition does not use the administrator's
    /// connection and names another data source than the current one (in any
    /// letter case), asks whether to go on. True to run.
    static bool ConfirmDataSource(bool useAdminConnection, const std::string& processDsn,
                                  const std::string& currentDsn);
    /// The list window's question after a run (the status text after success,
    /// the failure otherwise); True when the event log is to be shown.
    static bool AskListEventLog(bool succeeded, const std::string& statusText,
                                const std::string& lastError);
    /// The editor's message after a run.
    static void ShowEditorOutcome(bool succeeded, const std::string& statusText,
                                  const std::string& lastError);

  private:
    void Show(const std::string& text);
    static void AskDuplicate(const char* kind, vb::Date from, vb::Date to, bool& CancelFlag);

    IProcessRunView& view_;
    bool running_ = false;
    bool editor_ = false;
    int idleWidth_ = 0;
    int runWidth_ = 0;
    std::string tag_;
    std::string lastStatus_;
    /// Set while the status line shows the cancel request's text.
    bool cancellingShown_ = false;
};

}  // namespace tavo

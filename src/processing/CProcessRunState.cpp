/*
 * Keeps the button and status state of one run and answers the run's events with status lines and
 * message boxes. BeginList or BeginEditor starts the state, the events arrive while the run works,
 * and End closes it. A cancel click is only noted in the tag; the run learns of it when one of its
 * events passes a cancel flag to be raised. The static members put the questions before and after
 * a run and use none of this state.
 */
#include "processing/CProcessRunState.h"

#include "host/Host.h"
#include "vb/Strings.h"

namespace tavo {

namespace {

constexpr const char* Breaks = "\r\n\r\n";

}  // namespace

int CProcessRunState::BeginList(int width, int processLeft, int closeLeft, int closeWidth) {
    running_ = true;
    editor_ = false;
    tag_.clear();
    lastStatus_.clear();
    cancellingShown_ = false;
    idleWidth_ = width;
    // The distance from the button's left edge to the right edge of Close: with processLeft 20,
    // closeLeft 200 and closeWidth 80 the button becomes 260 wide.
    runWidth_ = closeLeft + closeWidth - processLeft;
    return runWidth_;
}

int CProcessRunState::BeginEditor(int width) {
    running_ = true;
    editor_ = true;
    tag_.clear();
    lastStatus_.clear();
    cancellingShown_ = false;
    idleWidth_ = width;
    runWidth_ = width * 2;
    return runWidth_;
}

int CProcessRunState::End() {
    running_ = false;
    tag_.clear();
    // lastStatus_ is not cleared here, so the window can still read it for its closing message.
    // Without any status from the run, the cancelling text stays.
    if (cancellingShown_ && !lastStatus_.empty()) Show(lastStatus_);
    cancellingShown_ = false;
    // The editor halves its doubled width (remainder dropped); the list takes
    // back the width it had.
    return editor_ ? runWidth_ / 2 : idleWidth_;
}

void CProcessRunState::RequestCancel() {
    // A click while idle or a second click changes nothing, so a tag cannot be left over for the
    // next run.
    if (!running_ || CancelRequested()) return;
    tag_ = "CANCEL";
    Show(CancellingText);
    cancellingShown_ = true;
}

void CProcessRunState::CancelCheck(bool& CancelFlag) {
    // The flag is raised but not lowered here, so a cancel the caller already holds survives.
    if (CancelRequested()) CancelFlag = true;
}

void CProcessRunState::Show(const std::string& text) {
    view_.StatusText(text);
    view_.Repaint();
}

void CProcessRunState::StatusMessage(const std::string& Msg, bool& CancelFlag) {
    // The message is kept apart from what the view shows, since RequestCancel overwrites the
    // status line without touching lastStatus_.
    lastStatus_ = Msg;
    cancellingShown_ = false;
    Show(Msg);
    if (CancelRequested()) CancelFlag = true;
}

void CProcessRunState::StatusMessageWithWait(const std::string& Msg, bool& CancelFlag) {
    lastStatus_ = Msg;
    cancellingShown_ = false;
    Show(Msg);
    const host::MsgBoxResult answer =
        host::MsgBox(Msg + Breaks + "Do you want to continue with processing?",
                     host::vbYesNo | host::vbQuestion, "Processing Status");
    // A standing cancel request counts even when the question is answered Yes.
    if (answer == host::vbNo || CancelRequested()) CancelFlag = true;
}

void CProcessRunState::AskDuplicate(const char* kind, vb::Date from, vb::Date to,
                                    bool& CancelFlag) {
    // The incoming flag is dropped, so it tells the answer to this question alone. The second
    // button, No, is the default: pressing Enter without reading stops the load.
    CancelFlag = false;
    const host::MsgBoxResult answer = host::MsgBox(
        std::string("A ") + kind + " file with the date range of " +
            host::FormatDateForDisplay(from) + " - " + host::FormatDateForDisplay(to) +
            " appears to have already been loaded." + Breaks +
            "Do you want to continue loading the " + kind + " file?",
        host::vbYesNo | host::vbExclamation | host::vbDefaultButton2);
    if (answer == host::vbNo) CancelFlag = true;
}

void CProcessRunState::SummaryDuplicateData(vb::Date StartDate, vb::Date EndDate,
                                            const std::string&, bool& CancelFlag) {
    AskDuplicate("Summary", StartDate, EndDate, CancelFlag);
}

void CProcessRunState::DetailDuplicateData(vb::Date StartDate, vb::Date EndDate,
                                           const std::string&, bool& CancelFlag) {
    AskDuplicate("Detail", StartDate, EndDate, CancelFlag);
}

bool CProcessRunState::ConfirmDataSource(bool useAdminConnection, const std::string& processDsn,
                                         const std::string& currentDsn) {
    // With the administrator's connection the definition's own data source is not used, so the
    // names need not match and no question is put.
    if (useAdminConnection || vb::UCase(processDsn) == vb::UCase(currentDsn)) return true;
    return host::MsgBox(
               std::string("The datasource name specified under the Process Options tab does "
                           "not match the datasource name ") +
                   host::AppTitle + " is currently connected to." + Breaks +
                   "Current Datasource: " + currentDsn + "\r\n" +
                   "Process Datasource: " + processDsn + Breaks +
                   "Do you want to continue processing?",
               host::vbYesNo | host::vbQuestion) == host::vbYes;
}

bool CProcessRunState::AskListEventLog(bool succeeded, const std::string& statusText,
                                       const std::string& lastError) {
    const std::string question = std::string(Breaks) + "Would you like to see the event log?";
    if (succeeded) {
        return host::MsgBox(statusText + question,
                            host::vbYesNo | host::vbInformation | host::vbDefaultButton2) ==
               host::vbYes;
    }
    return host::MsgBox("Process TAVO failed: " + lastError + question,
                        host::vbYesNo | host::vbCritical | host::vbDefaultButton2) ==
           host::vbYes;
}

void CProcessRunState::ShowEditorOutcome(bool succeeded, const std::string& statusText,
                                         const std::string& lastError) {
    if (succeeded) {
        host::MsgBox(statusText, host::vbInformation | host::vbOKOnly);
    } else {
        host::MsgBox("TAVO Processing failed: " + lastError, host::vbCritical | host::vbOKOnly);
    }
}

}  // namespace tavo

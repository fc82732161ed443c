/*
 * Runs the shared course of a file load: `BeginFileLoad` puts the window into its loading state,
 * progress events carry `cancel_` to the loader, and `EndFileLoad` undoes that state and reports
 * the result. The yield in `FilePercentDone` lets a close request reach `OnClose` while the loader
 * still holds the thread.
 */
#include "feeds/forms/CFeedLoadWindow.h"

#include <QApplication>
#include <QRadioButton>

#include "host/Host.h"
#include "utilities/forms/CFormSettings.h"

namespace tavo {

CFeedLoadWindow::CFeedLoadWindow(QWidget* parent) : CFormWindow(parent) {}

void CFeedLoadWindow::FormActivate() {
    if (FormSettings()) FormSettings()->FormPositionSettings_Restore();
}

void CFeedLoadWindow::FormCloseBox() {
    OnClose();
}

void CFeedLoadWindow::OnClose() {
    // An idle window is only hidden, so the object and the values in its controls live on.
    if (!loading_) {
        hide();
        return;
    }
    cancel_ = true;
    CancelRequested();
}

std::string CFeedLoadWindow::Remembered(const char* Name) const {
    return FormSettings() ? FormSettings()->GetSettingValue(Name) : std::string();
}

void CFeedLoadWindow::Remember(const char* Name, const std::string& Value) const {
    if (FormSettings()) FormSettings()->UpdateSettingValue(Name, Value);
}

void CFeedLoadWindow::SetUpOptions(std::span<QRadioButton* const> Options, const char* Name,
                                   const std::function<void(int)>& OnClick) {
    for (std::size_t i = 0; i < Options.size(); ++i) {
        Options[i]->setObjectName(QString("%1(%2)").arg(Name).arg(i));
        if (OnClick)
            connect(Options[i], &QRadioButton::clicked, this,
                    [OnClick, i] { OnClick(static_cast<int>(i)); });
    }
}

int CFeedLoadWindow::CheckedOption(std::span<QRadioButton* const> Options) {
    for (std::size_t i = 0; i < Options.size(); ++i)
        if (Options[i]->isChecked()) return static_cast<int>(i);
    return -1;
}

void CFeedLoadWindow::BeginFileLoad(const char* RememberedName, const std::string& FileName) {
    sizeBeforeRun_.Remember(*this);
    SetLoading(true);
    Controls().ResetProgress();
    // A cancel left over from the previous run would stop this load at its first progress event.
    cancel_ = false;
    QApplication::setOverrideCursor(Qt::BusyCursor);
    Remember(RememberedName, FileName);
}

void CFeedLoadWindow::EndFileLoad(bool Loaded, long Count, const std::string& Error) {
    QApplication::restoreOverrideCursor();
    Controls().progressFrame->hide();
    sizeBeforeRun_.Restore(*this);
    if (Loaded)
        host::MsgBox(std::to_string(Count) + " records loaded.", host::vbInformation);
    else if (cancel_ || StoppedByUser(Error))
        host::MsgBox(Error, host::vbInformation);  // the user's own choice is no error
    else
        host::MsgBox("Error loading file: " + Error, host::vbCritical);
    // Comes after the message box, so `loading_` still turns away a second load while the message
    // is open.
    SetLoading(false);
}

bool CFeedLoadWindow::StoppedByUser(const std::string& Error) {
    // `rfind` from position 0 tests the start only: "User cancelled loading. Row 7" matches,
    // "Error: User cancelled loading." does not.
    for (const char* choice : {"User cancelled loading.", "User stopped duplicate data loading."})
        if (Error.rfind(choice, 0) == 0) return true;
    return false;
}

void CFeedLoadWindow::FilePercentDone(long PctDone, bool& CancelFlag) {
    Controls().ShowPercent(PctDone);
    if (PctDone % 5 == 0) host::Yield();
    // Read after the yield, so a cancel handled there reaches the loader in this same call.
    CancelFlag = cancel_;
}

}  // namespace tavo

/*
 * Switches the main window to busy and back, with the constructor saving the status text that
 * Close later restores.
 */
#include "shell/CBusyScope.h"

#include "host/Host.h"
#include "shell/IMainView.h"

namespace tavo {

CBusyScope::CBusyScope(IMainView& view, const std::string& statusText)
    : view_(view), statusBefore_(view.StatusText()) {
    view_.StatusText(statusText);
    view_.LoadingTimerEnabled(true);
    view_.ControlsEnabled(false);
    view_.WaitCursor(true);
    view_.Repaint();
    host::Yield();
}

CBusyScope::~CBusyScope() {
    Close();
}

void CBusyScope::Close() {
    if (!open_) return;
    // Cleared before the steps, so a Close reached again during the Yield below does nothing.
    open_ = false;
    view_.LoadingTimerEnabled(false);
    view_.StatusText(statusBefore_);
    view_.ControlsEnabled(true);
    view_.WaitCursor(false);
    view_.Repaint();
    host::Yield();
}

}  // namespace tavo

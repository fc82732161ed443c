/*
 * Forwards the host's calls to the main window; once the window is gone, the setters do nothing
 * and RefreshTreeview returns false.
 */
#include "CFMain.h"

#include <QLabel>

#include "shell/CMainController.h"

namespace tavo {

CFMain::CFMain() {
    FMain* window = Loaded();
    // The label is found by object name; without it no version is shown.
    if (auto* version = window->findChild<QLabel*>("lblVersion"))
        version->setText(QString::fromStdString(CMainController::VersionText()));
}

void CFMain::AllowCBAdmin(bool allow) {
    if (Window()) Window()->AllowCBAdmin(allow);
}

void CFMain::AllowSysAdmin(bool allow) {
    if (Window()) Window()->AllowSysAdmin(allow);
}

void CFMain::Standalone(bool standalone) {
    if (Window()) Window()->Standalone(standalone);
}

bool CFMain::RefreshTreeview() {
    return Window() != nullptr && Window()->RefreshTreeview();
}

}  // namespace tavo

#include "feeds/forms/CFeedLoadWindow.h"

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

}  // namespace tavo

#include "utilities/forms/CSysMenu.h"

namespace tavo {

void CSysMenu::Disable_Maximize() {
    RemoveHint(Qt::WindowMaximizeButtonHint);
}

void CSysMenu::Disable_Minimize() {
    RemoveHint(Qt::WindowMinimizeButtonHint);
}

void CSysMenu::RemoveHint(Qt::WindowType hint) {
    if (window_.isNull()) return;
    const bool visible = window_->isVisible();
    // Changing the flags of a shown window hides it; show it again.
    window_->setWindowFlags((window_->windowFlags() | Qt::CustomizeWindowHint) & ~hint);
    if (visible) window_->show();
}

}  // namespace tavo

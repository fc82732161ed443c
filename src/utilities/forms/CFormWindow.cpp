#include "utilities/forms/CFormWindow.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPushButton>

#include "utilities/forms/CFormSettings.h"
#include "utilities/forms/MFormHelper.h"
#include "utilities/forms/MTavoHelp.h"

namespace tavo {
namespace {

/// The button Escape clicks when the window names none: its visible "Cancel"
/// button, else its visible "Close" button (mnemonics aside); nullptr for none.
QAbstractButton* CancelOrCloseButton(const QWidget& window) {
    QPushButton* closeButton = nullptr;
    for (QPushButton* button : window.findChildren<QPushButton*>()) {
        if (!button->isVisible() || button->window() != &window) continue;
        const QString caption = button->text().remove(QLatin1Char('&'));
        if (caption == QLatin1String("Cancel")) return button;
        if (caption == QLatin1String("Close") && closeButton == nullptr) closeButton = button;
    }
    return closeButton;
}

}  // namespace

CFormWindow::CFormWindow(QWidget* parent) : QDialog(parent) {
    MFormHelper::InstallKeyPreview();
    // A window of its own with a close box and no "?" button.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
}

CFormWindow::~CFormWindow() {
    MFormHelper::Forget(*this);
}

void CFormWindow::AdoConnectionRef(std::shared_ptr<ado::Connection> connection) {
    connection_ = std::move(connection);
}

void CFormWindow::ConfigSettingsRef(std::shared_ptr<CConfigSettings> settings) {
    settings_ = std::move(settings);
}

void CFormWindow::RememberPlacement(std::string formName) {
    formSettings_ = std::make_unique<CFormSettings>();
    formSettings_->FormName(std::move(formName));
    formSettings_->FormReference(this);
}

void CFormWindow::Load() {
    if (loaded_) return;
    loaded_ = true;
    MFormHelper::RegisterLoaded(*this);
    FormLoad();
}

void CFormWindow::Unload() {
    if (!loaded_) return;
    if (formSettings_) formSettings_->FormPositionSettings_Save();
    FormUnload();
    loaded_ = false;
    MFormHelper::Forget(*this);
}

bool CFormWindow::event(QEvent* e) {
    const bool handled = QDialog::event(e);
    if (e->type() == QEvent::WindowActivate && loaded_) FormActivate();
    return handled;
}

void CFormWindow::showEvent(QShowEvent* e) {
    // Before the window appears, so it does not jump from where ShowForm put
    // it. The design placement is the designed size where ShowForm first put
    // the window (a designed position means nothing on this desktop).
    if (formSettings_ && loaded_) {
        if (!designKept_) formSettings_->FormPositionInitial_Save();
        designKept_ = true;
        formSettings_->FormPositionSettings_Restore();
    }
    QDialog::showEvent(e);
}

void CFormWindow::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        // Escape clicks the named cancel button, else the window's Cancel or
        // Close button; a window with neither (only OK) ignores it.
        QAbstractButton* button = nullptr;
        if (e->modifiers() == Qt::NoModifier)
            button = cancelButton_ != nullptr ? cancelButton_ : CancelOrCloseButton(*this);
        if (button != nullptr && button->isEnabled()) button->click();
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

bool CFormWindow::PreviewKeyRelease(QKeyEvent& e) {
    if (e.key() != Qt::Key_F1 || e.isAutoRepeat()) return false;
    if (TakesInput()) MTavoHelp::HandleHelpKey(MTavoHelp::KeyF1, 0, helpTopic_);
    return true;
}

void CFormWindow::reject() {
    FormCloseBox();
}

}  // namespace tavo

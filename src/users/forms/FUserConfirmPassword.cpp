/*
 * Asks for a new password a second time and stores it if both entries match. The caller sets the
 * user id, the first entry, the connection and the settings before showing the window. A mismatch
 * keeps the window open for another try; a store attempt, whether it works or fails, and a cancel
 * both end with a message, an emptied box and a hidden window.
 */
#include "users/forms/FUserConfirmPassword.h"

#include <QPushButton>

#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "ui_FUserConfirmPassword.h"
#include "users/CTableUserGroup.h"
#include "users/forms/CUserEditorRules.h"
#include "users/forms/MUserForms.h"
#include "utilities/forms/MTextBoxes.h"
#include "vb/Strings.h"

namespace tavo {

FUserConfirmPassword::FUserConfirmPassword(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FUserConfirmPassword>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    SetCancelButton(ui->btnCancel);
    MTextBoxes::SelectAllOnFocus(*ui->txtConfirmPassword);
    connect(ui->btnOk, &QPushButton::clicked, this, &FUserConfirmPassword::onOk);
    connect(ui->btnCancel, &QPushButton::clicked, this, &FUserConfirmPassword::onCancel);
}

FUserConfirmPassword::~FUserConfirmPassword() = default;

void FUserConfirmPassword::onOk() {
    const std::string confirmation = MUserForms::S(ui->txtConfirmPassword->text());
    // Compared before the store is created, so a mismatch writes nothing.
    if (!CUserEditorRules::PasswordsMatch(newPassword_, confirmation)) {
        host::MsgBox("The new password and the confirmation password do not match.",
                     host::vbCritical);
        ui->txtConfirmPassword->setFocus();
        return;
    }
    CTableUserGroup store;
    store.SetAdoConnectionRef(AdoConnectionRef());
    store.SetConfigSettingsRef(ConfigSettingsRef().get());
    // The password is stored without the blanks around it, in line with the comparison, which
    // ignores them too: " Ab1 " is stored as "Ab1".
    if (store.UpdateUserPassword(userId_, vb::Trim(newPassword_)))
        host::MsgBox("Password has been changed.", host::vbInformation);
    else
        host::MsgBox("Unable to update user password: " + store.LastErrorMessage(),
                     host::vbCritical);
    // Hiding does not destroy the window, so the typed text would still be in the box the next
    // time it is shown.
    ui->txtConfirmPassword->clear();
    hide();
}

void FUserConfirmPassword::onCancel() {
    host::MsgBox("Password has NOT been changed.", host::vbInformation);
    ui->txtConfirmPassword->clear();
    hide();
}

// Goes through onCancel so that closing the window also tells the user that nothing was changed
// and empties the box.
void FUserConfirmPassword::FormCloseBox() {
    onCancel();
}

}  // namespace tavo

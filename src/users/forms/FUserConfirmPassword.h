#pragma once

#include <memory>
#include <string>

#include "utilities/forms/CFormWindow.h"

namespace Ui {
class FUserConfirmPassword;
}

namespace tavo {

/// "Confirm Password": asks the new password of a user once more and, when
/// both match (blanks around them removed, letter case counting), stores it
/// at once through the user store, which keeps only its hash. The password
/// is never shown, logged or put into a message.
class FUserConfirmPassword : public CFormWindow {
    Q_OBJECT
  public:
    explicit FUserConfirmPassword(QWidget* parent = nullptr);
    ~FUserConfirmPassword() override;

    void UserId(const std::string& userId) { userId_ = userId; }
    void NewUserPassword(const std::string& password) { newPassword_ = password; }

  protected:
    void FormCloseBox() override;

  private:
    void onOk();
    void onCancel();

    std::unique_ptr<Ui::FUserConfirmPassword> ui;
    std::string userId_;
    std::string newPassword_;
};

}  // namespace tavo

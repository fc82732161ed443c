#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "users/CTableUserGroup.h"
#include "utilities/forms/CFormWindow.h"

namespace Ui {
class FUserMaint;
}

namespace tavo {

/// "User Maintenance": one user's full name, e-mail address, the two display
/// flags of the reporting web site, the report viewer, the user's one group,
/// the domain account mapped to the user and a new password (confirmed and
/// stored by the confirmation window). OK writes what its user changed
/// through the user store, the group only when another one was chosen, and
/// hides the window; what another administrator changed meanwhile elsewhere
/// stays. Cancel writes nothing.
class FUserMaint : public CFormWindow {
    Q_OBJECT
  public:
    explicit FUserMaint(QWidget* parent = nullptr);
    ~FUserMaint() override;

    /// Loads the user with his group and the groups to choose from; False
    /// (every field emptied, nothing shown) when any of them cannot be read.
    bool RefreshUser(const std::string& UserId);
    /// Why the last RefreshUser gave False: "" when no user has the id.
    const std::string& LastErrorMessage() const { return lastErrorMessage_; }

  protected:
    void FormLoad() override;

  private:
    void Clear();
    void onOk();
    void onCancel();
    void onConfigOptions();
    void onBrowse();

    std::unique_ptr<Ui::FUserMaint> ui;
    /// The user's values as the window shows them.
    CTableUserGroup::UserValues Edited() const;

    /// The viewer code as read, written back while no entry is chosen.
    int16_t storedViewer_ = 0;
    /// The user as read, in the form OK writes him: what OK compares with.
    CTableUserGroup::UserValues read_;
    /// The group chosen when the editor read him ("" for "(none)"): his
    /// membership is written only when another entry is chosen.
    std::string readGroup_;
    std::string lastErrorMessage_;
};

}  // namespace tavo

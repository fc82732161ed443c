#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "utilities/forms/CFormWindow.h"

namespace Ui {
class FUserMaint;
}

namespace tavo {

/// "User Maintenance": one user's full name, e-mail address, the two display
/// flags of the reporting web site, the report viewer, the user's one group,
/// the domain account mapped to the user and a new password (confirmed and
/// stored by the confirmation window). OK writes through the user store and
/// hides the window; Cancel writes nothing.
class FUserMaint : public CFormWindow {
    Q_OBJECT
  public:
    explicit FUserMaint(QWidget* parent = nullptr);
    ~FUserMaint() override;

    /// Loads the user; False (every field emptied, nothing shown) when it
    /// cannot be read.
    bool RefreshUser(const std::string& UserId);

  protected:
    void FormLoad() override;

  private:
    void Clear();
    void onOk();
    void onCancel();
    void onConfigOptions();
    void onBrowse();

    std::unique_ptr<Ui::FUserMaint> ui;
    /// The viewer code as read, written back while no entry is chosen.
    int16_t storedViewer_ = 0;
    /// The groups the user was in when the editor read him.
    std::vector<std::string> userGroups_;
    std::vector<std::string> userGroupNames_;  ///< the full names of `userGroups_`
};

}  // namespace tavo

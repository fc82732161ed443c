#pragma once

#include <memory>
#include <string>

#include "users/forms/CGroupEditorLists.h"
#include "utilities/forms/CFormWindow.h"

namespace Ui {
class FGroupMaint;
}

class QTreeWidget;

namespace tavo {

/// "Group Maintenance": one existing group's description, privileges,
/// transaction-entry options and account code structures with the group's
/// default. OK saves what its user changed of the group and its structures
/// together in one transaction, or nothing, and hides the window only when
/// both were saved; what another administrator changed meanwhile elsewhere
/// stays. Cancel saves nothing.
class FGroupMaint : public CFormWindow {
    Q_OBJECT
  public:
    explicit FGroupMaint(QWidget* parent = nullptr);
    ~FGroupMaint() override;

    /// Loads the group and both structure lists; False (no message, the
    /// fields emptied) when the group or either list cannot be read.
    bool RefreshGroup(const std::string& GroupID);
    /// Why the last RefreshGroup gave False: "" when no group has the id.
    const std::string& LastErrorMessage() const { return lastErrorMessage_; }

  protected:
    void FormCloseBox() override { hide(); }

  private:
    void ShowLists();
    void UpdateButtons();
    void onOk();
    void onCancel();
    void onConfigOptions();
    /// The group's values as the window shows them, the levels box given.
    CTableUserGroup::GroupValues Edited(int16_t maxLevels) const;

    std::unique_ptr<Ui::FGroupMaint> ui;
    CGroupEditorLists lists_;
    /// The group id exactly as passed to RefreshGroup: the key of the writes.
    std::string groupId_;
    bool showing_ = false;
    /// The group as read, in the form OK writes it: what OK compares with.
    CTableUserGroup::GroupValues read_;
    std::string lastErrorMessage_;
};

}  // namespace tavo

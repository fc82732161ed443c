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
/// default. OK saves the group and its structures together in one
/// transaction, or nothing, and hides the window only when both were saved;
/// Cancel saves nothing.
class FGroupMaint : public CFormWindow {
    Q_OBJECT
  public:
    explicit FGroupMaint(QWidget* parent = nullptr);
    ~FGroupMaint() override;

    /// Loads the group and both structure lists; False (no message, the
    /// fields emptied, the lists filled) when the group cannot be read.
    bool RefreshGroup(const std::string& GroupID);

  protected:
    void FormCloseBox() override { hide(); }

  private:
    void ShowLists();
    void UpdateButtons();
    void onOk();
    void onCancel();
    void onConfigOptions();

    std::unique_ptr<Ui::FGroupMaint> ui;
    CGroupEditorLists lists_;
    /// The group id exactly as passed to RefreshGroup: the key of the writes.
    std::string groupId_;
    bool showing_ = false;
};

}  // namespace tavo

#pragma once

#include <memory>
#include <string>

#include "platform/CWebDSN.h"
#include "utilities/forms/CFormWindow.h"

namespace Ui {
class FSelectWebDSNDefaults;
}

namespace tavo {

/// "TAVO Data Source Defaults": chooses the default data source of the web
/// site and collectors on a machine and hands it back with the machine; a
/// hidden second list passes the administrator's id through. It writes
/// nothing. OK and Cancel (the only ways out) store both selections; Cancel
/// also sets UserCancelFlag.
class FSelectWebDSNDefaults : public CFormWindow {
    Q_OBJECT
  public:
    explicit FSelectWebDSNDefaults(QWidget* parent = nullptr);
    ~FSelectWebDSNDefaults() override;

    void AllowMachineSelection(bool allow);
    const std::string& AdminWebSiteUID() const { return adminId_; }
    void AdminWebSiteUID(const std::string& id) { adminId_ = id; }
    const std::string& DefaultWebSiteUID() const { return defaultId_; }
    void DefaultWebSiteUID(const std::string& id) { defaultId_ = id; }
    std::string MachineName() const;
    /// Sets the machine box's text; nothing is listed until the next refresh.
    void MachineName(const std::string& name);
    bool UserCancelFlag() const { return cancel_; }
    /// Rebuilds both lists from the store of the machine in the box; a list
    /// without a selected row selects its stored id (any letter case).
    bool RefreshList();

  protected:
    void FormLoad() override;
    void FormCloseBox() override {}

  private:
    void onMachineChosen();
    void Leave(bool cancel);

    std::unique_ptr<Ui::FSelectWebDSNDefaults> ui;
    CWebDSN store_;
    std::string defaultId_, adminId_;
    bool cancel_ = false;
};

}  // namespace tavo

#pragma once

#include <memory>
#include <string>

#include "platform/CWebDSN.h"
#include "utilities/forms/CFormWindow.h"

namespace Ui {
class FSelectWebDSN;
}

namespace tavo {

/// "TAVO Data Source Selection": picks one named data source of this machine's
/// store; a double click edits it in the data-source editor, and the default
/// button opens the maintenance window. OK and Cancel (the only ways out)
/// store the selected id; Cancel also sets UserCancelFlag.
class FSelectWebDSN : public CFormWindow {
    Q_OBJECT
  public:
    explicit FSelectWebDSN(QWidget* parent = nullptr);
    ~FSelectWebDSN() override;

    void AllowMachineSelection(bool allow);
    const std::string& WebSiteUID() const { return webSiteUID_; }
    /// Stores the id and selects its row (any letter case); none when not listed.
    void WebSiteUID(const std::string& id);
    bool UserCancelFlag() const { return cancel_; }
    /// Refills the list, keeping the selected row; False after a message when
    /// the store cannot be read.
    bool RefreshList();

  protected:
    void FormLoad() override;
    void FormCloseBox() override {}

  private:
    void onEdit();
    void onMaintenance();
    void Leave(bool cancel);

    std::unique_ptr<Ui::FSelectWebDSN> ui;
    CWebDSN store_;
    std::string webSiteUID_;
    bool cancel_ = false;
};

}  // namespace tavo

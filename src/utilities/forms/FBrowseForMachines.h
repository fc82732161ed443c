#pragma once

#include <memory>
#include <string>

#include "utilities/CMachineBrowserState.h"
#include "utilities/CNTMachineList.h"
#include "utilities/forms/CFormWindow.h"

class QTimer;
class QTreeWidgetItem;

namespace Ui {
class FBrowseForMachines;
}

namespace tavo {

/// "Browse for Machine": lists the machines as they are found (once, when
/// the window is first shown) and lets the user pick one or type a name. OK
/// or Cancel during the search stop it first (CMachineBrowserState). The
/// window only hides; MachineName holds the pick ("" after Cancel).
class FBrowseForMachines : public CFormWindow {
    Q_OBJECT
  public:
    explicit FBrowseForMachines(QWidget* parent = nullptr);
    ~FBrowseForMachines() override;

    const std::string& MachineName() const { return state_.MachineName(); }

  protected:
    void FormLoad() override;
    void FormCloseBox() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void onTimer();
    void onOk();
    void onCancel();
    void onListClick(QTreeWidgetItem* item);
    void Search();
    bool onMachineFound(const std::string& name, const std::string& comment);
    void SetBusy(bool busy);
    /// Shows the state: buttons, status text, and hides when it says so.
    void updateState();

    std::unique_ptr<Ui::FBrowseForMachines> ui;
    QTimer* timer_ = nullptr;
    CNTMachineList machineEnumerator_;
    CMachineBrowserState state_;
};

}  // namespace tavo

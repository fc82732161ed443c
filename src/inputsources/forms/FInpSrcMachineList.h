#pragma once

#include <memory>

#include "utilities/forms/CFormWindow.h"

namespace Ui {
class FInpSrcMachineList;
}

namespace tavo {

/// "Input Sources - Machine List Maintenance": the machines of the machine
/// list (several can be selected), "Add Machine" through the add window, and
/// "Remove Machine" after the questions (with two or more machines listed,
/// first whether to confirm each one). No remembered placement.
class FInpSrcMachineList : public CFormWindow {
    Q_OBJECT
  public:
    explicit FInpSrcMachineList(QWidget* parent = nullptr);
    ~FInpSrcMachineList() override;

    /// Refills the list from the machine list and selects the first machine;
    /// a list that cannot be read stays empty without a message.
    void RefreshMachineList();

  protected:
    void FormLoad() override;

  private:
    void onAddMachine();
    void onRemoveMachine();

    std::unique_ptr<Ui::FInpSrcMachineList> ui;
};

}  // namespace tavo

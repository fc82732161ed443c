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

    /// Refills the list from the machine list and selects the first machine.
    /// A list that cannot be read says why; it keeps what it showed when it
    /// was read before, else it stays empty and greyed.
    void RefreshMachineList();

  protected:
    void FormLoad() override;

  private:
    /// RefreshMachineList, with the box of a failed read only when `SayWhy`;
    /// False when the list could not be read.
    bool RefillMachineList(bool SayWhy);
    void onAddMachine();
    void onRemoveMachine();

    std::unique_ptr<Ui::FInpSrcMachineList> ui;
    bool listRead_ = false;
};

}  // namespace tavo

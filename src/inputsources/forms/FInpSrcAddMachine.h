#pragma once

#include <memory>
#include <string>

#include "utilities/forms/CFormWindow.h"

namespace Ui {
class FInpSrcAddMachine;
}

namespace tavo {

/// "Input Sources - Add Machine": the machines the machine enumeration finds
/// that the machine list does not hold yet (compared without regard to
/// case; "(None)", disabled, when none is left), "Add" for the selected ones
/// (a summary box; the first failure ends the walk), and "Add unlisted
/// machine..." for a typed name. No remembered placement.
class FInpSrcAddMachine : public CFormWindow {
    Q_OBJECT
  public:
    explicit FInpSrcAddMachine(QWidget* parent = nullptr);
    ~FInpSrcAddMachine() override;

    /// Lists the machines of the domain in the text box that are not listed yet.
    void RefreshAvailableMachines();

  protected:
    void FormLoad() override;

  private:
    void onAdd();
    void onUnlistedMachine();
    /// Adds the name trimmed and upper-cased; False with `Error` ("" for an
    /// empty name or "(None)").
    bool AddMachineToList(const std::string& MachineName, std::string& Error);

    std::unique_ptr<Ui::FInpSrcAddMachine> ui;
};

}  // namespace tavo

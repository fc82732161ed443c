#pragma once

#include <memory>
#include <string>

#include "utilities/forms/CFormWindow.h"

namespace Ui {
class FSelectInpSrc;
}

namespace tavo {

/// "Select Input Source": a machine ("(local)" or one of the machine list)
/// and one of the input sources registered on it, by description. OK gives
/// the selected source's id and description, Cancel sets UserCancelFlag; the
/// close box leaves both empty and the flag False. A machine whose register
/// cannot be reached says why in the status bar.
class FSelectInpSrc : public CFormWindow {
    Q_OBJECT
  public:
    explicit FSelectInpSrc(QWidget* parent = nullptr);
    ~FSelectInpSrc() override;

    const std::string& InputSourceID() const { return inputSourceId_; }
    const std::string& InputSourceDescription() const { return inputSourceDescription_; }
    /// The chosen machine; while "(local)" is chosen, this computer's name
    /// (COMPUTERNAME, else the host name) at the moment of reading.
    std::string InputSourceTargetMachine() const;

    /// Lists the input sources of the chosen machine, sorted, the first selected.
    void RefreshInputSourceList();

  protected:
    void FormLoad() override;

  private:
    void onMachineChosen();
    void onAddMachine();
    void onOK();
    void onCancel();

    std::unique_ptr<Ui::FSelectInpSrc> ui;
    std::string machine_;
    std::string inputSourceId_;
    std::string inputSourceDescription_;
};

}  // namespace tavo

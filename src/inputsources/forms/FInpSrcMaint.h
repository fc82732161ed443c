#pragma once

#include <memory>

#include "utilities/forms/CFormWindow.h"

namespace Ui {
class FInpSrcMaint;
}

namespace tavo {

/// "Input Sources List Maintenance": the input sources registered on the
/// chosen machine ("(local)" or one of the machine list), registered from a
/// definition file or removed after a question. A machine whose register
/// cannot be reached says why in the status bar. No remembered placement.
class FInpSrcMaint : public CFormWindow {
    Q_OBJECT
  public:
    explicit FInpSrcMaint(QWidget* parent = nullptr);
    ~FInpSrcMaint() override;

    /// Lists the input sources of the chosen machine (type "C" shown as
    /// "Command", "S" as "Script", in any case; others as stored).
    void RefreshInputSourceList();

  protected:
    void FormLoad() override;

  private:
    void onAddInpSrc();
    void onRemoveInpSrc();
    void onAddMachine();
    std::string SelectedMachine() const;

    std::unique_ptr<Ui::FInpSrcMaint> ui;
};

}  // namespace tavo

#pragma once

#include <memory>
#include <string>

#include "rates/CTableProcess.h"
#include "utilities/forms/CFormWindow.h"

class QAction;

namespace Ui {
class FCpuNormLstMaint;
}

namespace tavo {

/// "CPU Normalization List Maintenance": every CPU normalisation factor by
/// System ID and application, with Add, Edit and Remove. Every row keeps the
/// ids as the factor list returned them, and Edit and Remove pass those.
class FCpuNormLstMaint : public CFormWindow {
    Q_OBJECT
  public:
    explicit FCpuNormLstMaint(QWidget* parent = nullptr);
    ~FCpuNormLstMaint() override;

    using CFormWindow::AdoConnectionRef;
    using CFormWindow::ConfigSettingsRef;
    /// Lent to the window and its CTableProcess.
    void AdoConnectionRef(std::shared_ptr<ado::Connection> connection);
    void ConfigSettingsRef(std::shared_ptr<CConfigSettings> settings);

    /// Refills the list, selecting the row selected before (else the first);
    /// False after showing a failed read or a run-time error.
    bool RefreshList();

  private:
    void onAdd();
    void onEdit();
    void onRemove();

    std::unique_ptr<Ui::FCpuNormLstMaint> ui;
    CTableProcess process_;
    QAction* refreshAction_ = nullptr;
};

}  // namespace tavo

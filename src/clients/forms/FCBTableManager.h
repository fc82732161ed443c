#pragma once

#include <array>
#include <memory>
#include <string>

#include "clients/forms/MTableTicks.h"
#include "utilities/forms/CFormWindow.h"

class QCheckBox;
class QPushButton;
class QStatusBar;

namespace tavo {

class CTableManager;

/// "Chargeback Tables": exports the ticked client and rate tables into a
/// folder, or loads them from the table files of a folder, through the
/// caller's table registry. The folder last chosen is remembered per user
/// (LastUnloadPath), with the window's placement.
class FCBTableManager : public CFormWindow {
    Q_OBJECT
  public:
    explicit FCBTableManager(QWidget* parent = nullptr);
    ~FCBTableManager() override;

    /// The table registry that loads and exports the tables.
    void TableManagerRef(std::shared_ptr<CTableManager> manager) { manager_ = std::move(manager); }

  private:
    void Run(bool load);
    void SetBusy(bool busy, const QString& status);

    std::array<QCheckBox*, MTableTicks::BoxCount> boxes_{};
    QPushButton* btnUnload_ = nullptr;
    QPushButton* btnLoad_ = nullptr;
    QPushButton* btnOK_ = nullptr;
    QStatusBar* statusBar_ = nullptr;
    std::shared_ptr<CTableManager> manager_;
};

}  // namespace tavo

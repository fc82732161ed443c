#pragma once

#include <memory>
#include <string>

#include "platform/CWebDSN.h"
#include "utilities/forms/CFormWindow.h"

class QMenu;

namespace Ui {
class FWebDSNLstMaint;
}

namespace tavo {

/// "TAVO Data Source Maintenance": the named data sources of one machine's
/// store, with Add, Edit (through the data-source editor), Rename (F2),
/// Remove, the web/collector default and the connection string (password
/// masked) of the selected one.
class FWebDSNLstMaint : public CFormWindow {
    Q_OBJECT
  public:
    explicit FWebDSNLstMaint(QWidget* parent = nullptr);
    ~FWebDSNLstMaint() override;

    void AllowMachineSelection(bool allow);
    /// The data source the administrator is connected through ("" for none):
    /// its removal says so, and is asked even when the rows are removed
    /// without confirming each.
    void DataSourceInUse(const std::string& id);
    /// Refills the list from the store of the machine in the box; selects the
    /// row of `id`, else the row selected before. False, after a message,
    /// when the store's list cannot be read.
    bool RefreshList(const std::string& id = "");

  protected:
    void FormLoad() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::string SelectedId() const;
    void onAdd();
    void onEdit();
    void onRemove();
    void onRename();
    void onSetDefault();
    void onShowConnectionString();
    void onMachineChosen();
    void FocusList();

    std::unique_ptr<Ui::FWebDSNLstMaint> ui;
    QMenu* editMenu_ = nullptr;
    CWebDSN store_;
    std::string inUse_;
};

}  // namespace tavo

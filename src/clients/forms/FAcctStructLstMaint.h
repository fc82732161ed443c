#pragma once

#include <memory>

#include "clients/CTableAccountStructure.h"
#include "utilities/forms/CFormWindow.h"

namespace tavo {

class CKeyedList;

/// "Account Code Structure List Maintenance": the names of all account code
/// structures, with Add, Remove, Edit and Rename.
class FAcctStructLstMaint : public CFormWindow {
    Q_OBJECT
  public:
    explicit FAcctStructLstMaint(QWidget* parent = nullptr);
    ~FAcctStructLstMaint() override;

    using CFormWindow::AdoConnectionRef;
    using CFormWindow::ConfigSettingsRef;
    /// Lent to the window and its CTableAccountStructure.
    void AdoConnectionRef(std::shared_ptr<ado::Connection> connection);
    void ConfigSettingsRef(std::shared_ptr<CConfigSettings> settings);

    /// Refills the list, selecting the structure selected before (else the
    /// first); False after showing a failed read.
    bool RefreshList();

  private:
    void onAdd();
    void onEdit();
    void onRemove();
    void onRename();
    /// The names of the stored structures; false after a box that says why
    /// they could not be read.
    bool ReadNames(vb::Variant& names, long& count);
    /// Whether another structure than `except` has the name (stored names
    /// trimmed, in any case; a rename compares its new name trimmed as the
    /// store does), after showing so; also true after showing a failed read.
    bool NameTaken(const std::string& value, const std::string& except, bool trimValue);
    /// Opens the editor on a structure and refreshes the list after a save.
    void OpenEditor(const std::string& name);

    CKeyedList* lvwMain_ = nullptr;
    CTableAccountStructure structures_;
};

}  // namespace tavo

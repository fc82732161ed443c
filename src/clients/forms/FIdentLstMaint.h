#pragma once

#include <memory>

#include "clients/CTableIdent.h"
#include "utilities/forms/CFormWindow.h"

class QMenu;

namespace tavo {

class CKeyedList;

/// "Identifier List Maintenance": every identifier by number, name and
/// description, with Edit, Remove Unused Identifiers and Close, and Edit,
/// Add and Remove in the list's context menu "Identifiers".
class FIdentLstMaint : public CFormWindow {
    Q_OBJECT
  public:
    explicit FIdentLstMaint(QWidget* parent = nullptr);
    ~FIdentLstMaint() override;

    using CFormWindow::AdoConnectionRef;
    using CFormWindow::ConfigSettingsRef;
    /// Lent to the window and its CTableIdent.
    void AdoConnectionRef(std::shared_ptr<ado::Connection> connection);
    void ConfigSettingsRef(std::shared_ptr<CConfigSettings> settings);

    /// Refills the list, selecting the identifier selected before (else the
    /// first); False after showing a failed read or a run-time error.
    bool RefreshList();

    /// The context menu "Identifiers" (shown on a right click over a selected row).
    QMenu* ContextMenu() const { return mnuIdentifiers_; }

  private:
    void onAdd();
    void onEdit();
    void onRemove();
    void onRemoveUnused();

    CKeyedList* lvwMain_ = nullptr;
    QMenu* mnuIdentifiers_ = nullptr;
    CTableIdent idents_;
};

}  // namespace tavo

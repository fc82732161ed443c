#pragma once

#include <memory>
#include <string>

#include "clients/CTableClient.h"
#include "utilities/forms/CFormWindow.h"

namespace Ui {
class FClientLstMaint;
}

namespace tavo {

/// "Client List Maintenance": every client by account code, with Add, Remove
/// (one or several), Edit, Budgets, Contacts, and the Tools that divide the
/// yearly total budgets of all clients into periods. Every row keeps the account code and name
/// exactly as stored; Edit and Remove pass those, never a trimmed key. Edit
/// and Contacts on a client another user removed since the list was filled
/// say "The client '<code>' no longer exists." and fill the list again.
class FClientLstMaint : public CFormWindow {
    Q_OBJECT
  public:
    explicit FClientLstMaint(QWidget* parent = nullptr);
    ~FClientLstMaint() override;

    using CFormWindow::AdoConnectionRef;
    using CFormWindow::ConfigSettingsRef;
    /// Lent to the window and its CTableClient.
    void AdoConnectionRef(std::shared_ptr<ado::Connection> connection);
    void ConfigSettingsRef(std::shared_ptr<CConfigSettings> settings);

    /// Refills the list, selecting the client selected before; False after
    /// showing a failed read or a run-time error (the list is then empty).
    bool RefreshList();

  private:
    /// What differs between dividing the budget amounts and the budget units.
    struct DivideTexts {
        const char* title;
        const char* prompt;
        const char* sentence;
        const char* failure;
        bool (CTableClient::*divide)(long, long&);
    };

    void onAdd();
    void onRemove();
    void onEdit();
    void onBudgets();
    void onContacts();
    void onDivide(const DivideTexts& texts);

    std::unique_ptr<Ui::FClientLstMaint> ui;
    CTableClient clients_;
};

}  // namespace tavo

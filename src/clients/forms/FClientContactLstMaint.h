#pragma once

#include <memory>
#include <string>

#include "clients/CTableClient.h"
#include "utilities/forms/CFormWindow.h"

class QLabel;
class QPushButton;

namespace tavo {

class CKeyedList;
class CLockWaitInAll;

/// "Client Contact List Maintenance": the contacts of one client by index,
/// name, department and office, with Add (an empty contact opened in the
/// editor at once; cancelling that editor deletes it again), Edit and Remove.
class FClientContactLstMaint : public CFormWindow {
    Q_OBJECT
  public:
    explicit FClientContactLstMaint(QWidget* parent = nullptr);
    ~FClientContactLstMaint() override;

    using CFormWindow::AdoConnectionRef;
    using CFormWindow::ConfigSettingsRef;
    /// Lent to the window and its CTableClient.
    void AdoConnectionRef(std::shared_ptr<ado::Connection> connection);
    void ConfigSettingsRef(std::shared_ptr<CConfigSettings> settings);

    /// Lists the contacts of the account, selecting the contact selected
    /// before (else the first); False after showing a failed read.
    bool RefreshList(const std::string& accountCode);

  private:
    void onAdd();
    void onEdit();
    void onRemove();
    enum class Edited { NotShown, Unread, Cancelled, Saved };
    /// Opens the editor on a contact: NotShown when the contact is not
    /// there; Unread, after a box with the reason, when it or its numbers
    /// could not be read.
    Edited EditContact(long contactIdx);
    /// After the contact chosen was not found as the list shows it: gone (or
    /// replaced), the list shows the contacts as stored, after a box with
    /// the reason when `say`; not looked up, the list stays, after a box
    /// that says so with the reason when `say` (the lock sentence where the
    /// look-up under `lockWait` gave up waiting for another program's lock).
    void SayNotShown(bool say, const CLockWaitInAll& lockWait);

    QLabel* lblAccountCode_ = nullptr;
    CKeyedList* lvwClients_ = nullptr;
    CTableClient clients_;
    std::string accountCode_;
};

}  // namespace tavo

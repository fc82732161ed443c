#pragma once

#include <array>
#include <memory>
#include <string>

#include "clients/CTableClient.h"
#include "utilities/forms/CFormWindow.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace tavo {

/// "Client Maintenance": edits one client's name, alternate account code,
/// rate table, invoice contact and eight one-character action codes. It never
/// rewrites what it did not show: a rate table that is not among the listed
/// tables (or a list that cannot be read) stays the client's, and a contact
/// list that cannot be read keeps the stored invoice contact. OK writes only
/// the fields that differ from the client as read, so another user's edit of
/// other fields stands; a client removed meanwhile is reported and the window
/// stays open.
class FClientMaint : public CFormWindow {
    Q_OBJECT
  public:
    explicit FClientMaint(QWidget* parent = nullptr);
    ~FClientMaint() override;

    /// Reads the client into the window; False (the fields cleared, no message)
    /// when it cannot be read.
    bool RefreshClient(const std::string& accountCode);
    /// Why the last RefreshClient gave False: "" when no client has the code,
    /// the text of the table that could not be read (the client's, or its
    /// contacts') otherwise.
    const std::string& LastErrorMessage() const { return lastErrorMessage_; }

  protected:
    void FormCloseBox() override;

  private:
    void FillRateTables(const std::string& rateTable);
    /// Fills the invoice contact combo with the client's contacts, `invoiceContact`
    /// selected. False, the combo left as it was, when they cannot be read:
    /// the reason is then in `clients`.
    bool RefreshInvoiceContactList(const std::string& accountCode, long invoiceContact,
                                   CTableClient& clients);
    void ClearFields();
    void onOk();
    void onCancel();
    void onContacts();
    void onBudgets();

    QLabel* lblAccountCode_ = nullptr;
    QLineEdit* txtAccountName_ = nullptr;
    QLineEdit* txtAltAccountCode_ = nullptr;
    QComboBox* cmbRateTable_ = nullptr;
    QComboBox* cmbInvoiceContact_ = nullptr;
    std::array<QLineEdit*, 8> txtActionCodes_{};
    QPushButton* btnContact_ = nullptr;
    QPushButton* btnBudget_ = nullptr;
    QPushButton* btnOk_ = nullptr;
    QPushButton* btnCancel_ = nullptr;

    /// The account code exactly as passed to RefreshClient: the key of the write.
    std::string accountCode_;
    /// The invoice contact read with the client.
    long invoiceContact_ = 0;
    /// The client as read, trimmed as OK trims: OK writes only what differs.
    CTableClient::Client read_;
    std::string lastErrorMessage_;
};

}  // namespace tavo

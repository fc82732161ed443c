#pragma once

#include <array>
#include <optional>
#include <string>

#include "clients/CTableClient.h"
#include "utilities/forms/CFormWindow.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace tavo {

/// "Client Contact Maintenance": one contact of a client on three tabs (its
/// address, its phone numbers, its department, office, comments and web
/// page) with nine of its numbers, the street map of its address and its web
/// page. OK writes what the user changed of the contact and its nine numbers
/// (and the numbers not stored yet); a number that cannot be written, or a
/// contact removed, renamed or replaced by another meanwhile, is shown and
/// the window stays open.
class FClientContactMaint : public CFormWindow {
    Q_OBJECT
  public:
    /// The number descriptions the editor keeps, in the order OK writes them.
    static constexpr std::array<const char*, 9> NumberDescriptions = {
        "VOICE1", "VOICE2", "FAX1", "FAX2", "MOBILEPHONE1", "IPPHONE1", "PAGER1", "EMAIL1",
        "WEBURL1"};

    explicit FClientContactMaint(QWidget* parent = nullptr);
    ~FClientContactMaint() override;

    /// Reads the contact and its numbers; False (no message, the window
    /// empty) when the contact is not there, or when it or its numbers cannot
    /// be read: then `LastErrorMessage` says why.
    bool RefreshClient(const std::string& accountCode, long contactIdx);
    /// Why the last RefreshClient could not read; "" when it read, or found
    /// no contact.
    const std::string& LastErrorMessage() const { return lastErrorMessage_; }

  protected:
    void FormActivate() override;
    void FormCloseBox() override;

  private:
    void TabChanged();
    void NextTab();
    /// The contact as the boxes hold it, trimmed as it is written.
    CTableClient::Contact EditedContact() const;
    void onOk();
    void onCancel();
    void onViewMap();
    void onViewWebPage();
    /// Empties the key, the rows as read and every box.
    void Clear();

    QTabWidget* tbsContact_ = nullptr;
    QLabel* lblAccountCode_ = nullptr;
    QLabel* lblContactIdx_ = nullptr;
    QLineEdit* txtContactName_ = nullptr;
    std::array<QLineEdit*, 5> txtAddressLines_{};
    QLineEdit* txtDepartment_ = nullptr;
    QLineEdit* txtOffice_ = nullptr;
    QLineEdit* txtComments_ = nullptr;
    /// The boxes of NumberDescriptions, in the same order.
    std::array<QLineEdit*, 9> txtNumbers_{};

    std::string accountCode_;
    long contactIdx_ = 0;
    /// The contact as shown when read, or as this window last saved it: OK
    /// writes only what differs from it, and only while the stored contact
    /// still has its name.
    CTableClient::Contact read_;
    /// The numbers as shown when read, or as this window last saved them;
    /// none for a number that is not stored, which OK writes.
    std::array<std::optional<std::string>, 9> readNumbers_{};
    std::string lastErrorMessage_;
};

}  // namespace tavo

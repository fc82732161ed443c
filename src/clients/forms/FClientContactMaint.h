#pragma once

#include <array>
#include <string>

#include "utilities/forms/CFormWindow.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace tavo {

/// "Client Contact Maintenance": one contact of a client on three tabs (its
/// address, its phone numbers, its department, office, comments and web
/// page) with nine of its numbers, the street map of its address and its web
/// page. OK writes the contact and its nine numbers; a number that cannot be
/// written is shown and the window stays open.
class FClientContactMaint : public CFormWindow {
    Q_OBJECT
  public:
    /// The number descriptions the editor keeps, in the order OK writes them.
    static constexpr std::array<const char*, 9> NumberDescriptions = {
        "VOICE1", "VOICE2", "FAX1", "FAX2", "MOBILEPHONE1", "IPPHONE1", "PAGER1", "EMAIL1",
        "WEBURL1"};

    explicit FClientContactMaint(QWidget* parent = nullptr);
    ~FClientContactMaint() override;

    /// Reads the contact and its numbers; False (no message) when the contact
    /// cannot be read.
    bool RefreshClient(const std::string& accountCode, long contactIdx);

  protected:
    void FormActivate() override;
    void FormCloseBox() override;

  private:
    void TabChanged();
    void NextTab();
    void onOk();
    void onCancel();
    void onViewMap();
    void onViewWebPage();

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
};

}  // namespace tavo

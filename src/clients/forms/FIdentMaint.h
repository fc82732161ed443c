#pragma once

#include <cstdint>
#include <string>

#include "clients/CTableIdent.h"
#include "utilities/forms/CFormWindow.h"

class QLabel;
class QLineEdit;
class QRadioButton;

namespace tavo {

/// "Identifier Maintenance": one identifier's name, description, active flag
/// and report flag. OK refuses a blank name and asks before saving a name
/// that another identifier has (in any letter case). OK writes only the fields
/// that differ from the identifier as read; one removed meanwhile is reported
/// and the window stays open.
class FIdentMaint : public CFormWindow {
    Q_OBJECT
  public:
    explicit FIdentMaint(QWidget* parent = nullptr);
    ~FIdentMaint() override;

    /// Reads the identifier into the window; False (controls unchanged) when
    /// it is not there or cannot be read.
    bool RefreshIdentifier(int32_t identUID);
    /// Why the last RefreshIdentifier could not read; "" when it read, or
    /// found no identifier.
    const std::string& LastErrorMessage() const { return lastErrorMessage_; }

  private:
    /// The identifier as the boxes hold it, as OK writes it.
    CTableIdent::IdentValues Edited() const;
    void onOk();
    void onCancel();

    QLabel* lblIdentUID_ = nullptr;
    QLineEdit* txtIdentName_ = nullptr;
    QLineEdit* txtIdentDescription_ = nullptr;
    QRadioButton* chkActive_ = nullptr;
    QRadioButton* chkInactive_ = nullptr;
    QLineEdit* txtIdentReportFlag_ = nullptr;
    /// The identifier as shown when read: OK writes only what differs from it.
    CTableIdent::IdentValues read_;
    std::string lastErrorMessage_;
};

}  // namespace tavo

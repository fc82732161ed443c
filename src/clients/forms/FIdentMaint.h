#pragma once

#include <cstdint>

#include "utilities/forms/CFormWindow.h"

class QLabel;
class QLineEdit;
class QRadioButton;

namespace tavo {

/// "Identifier Maintenance": one identifier's name, description, active flag
/// and report flag. OK refuses a blank name and asks before saving a name
/// that another identifier has (in any letter case).
class FIdentMaint : public CFormWindow {
    Q_OBJECT
  public:
    explicit FIdentMaint(QWidget* parent = nullptr);
    ~FIdentMaint() override;

    /// Reads the identifier into the window; False (controls unchanged) when
    /// it cannot be read.
    bool RefreshIdentifier(int32_t identUID);

  private:
    void onOk();
    void onCancel();

    QLabel* lblIdentUID_ = nullptr;
    QLineEdit* txtIdentName_ = nullptr;
    QLineEdit* txtIdentDescription_ = nullptr;
    QRadioButton* chkActive_ = nullptr;
    QRadioButton* chkInactive_ = nullptr;
    QLineEdit* txtIdentReportFlag_ = nullptr;
};

}  // namespace tavo

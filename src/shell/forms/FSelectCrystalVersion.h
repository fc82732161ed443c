#pragma once

#include <array>
#include <memory>
#include <string>

#include "utilities/forms/CFormWindow.h"

class QRadioButton;

namespace Ui {
class FSelectCrystalVersion;
}

namespace tavo {

/// "Select Web Reports Version": four options ("85", "90", "10", "RS") and
/// OK. It cannot be declined: there is no Cancel, the close box does nothing
/// and Escape does nothing.
class FSelectCrystalVersion : public CFormWindow {
    Q_OBJECT
  public:
    explicit FSelectCrystalVersion(QWidget* parent = nullptr);
    ~FSelectCrystalVersion() override;

    /// The code of the selected option; "90" from creation.
    const std::string& CrystalVersion() const { return crystalVersion_; }
    void CrystalVersion(std::string code) { crystalVersion_ = std::move(code); }

  protected:
    void FormLoad() override;
    void FormCloseBox() override {}

  private:
    std::unique_ptr<Ui::FSelectCrystalVersion> ui;
    std::array<QRadioButton*, 4> options_{};
    std::string crystalVersion_ = "90";
};

}  // namespace tavo

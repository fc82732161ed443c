#pragma once

#include <memory>
#include <string>

#include "utilities/forms/CFormWindow.h"
#include "vb/OleDate.h"

namespace Ui {
class FRateCodeMaint;
}

namespace tavo {

class CTableRate;

/// "Rate Code Maintenance": one rate code of one rate table with its option
/// flags, conversion factor and rate group. From it a top-level rate group can
/// be added, the code's shifts edited or removed, and (when the caller allows
/// it) the rate group tree opened. OK writes the code and its group link; a
/// failure keeps the window open with what was typed.
class FRateCodeMaint : public CFormWindow {
    Q_OBJECT
  public:
    explicit FRateCodeMaint(QWidget* parent = nullptr);
    ~FRateCodeMaint() override;

    /// Shows (true) or hides the "Rate Group Maintenance" button.
    void ShowRateGroupsButton(bool show);
    /// Fills the window with the code; a code that cannot be read leaves it
    /// empty (OK then writes nothing). Always true.
    bool RefreshRateCode(const std::string& rateTable, const std::string& rateCode);

  protected:
    void FormLoad() override;

  private:
    void onOk();
    void onAddRateGroup();
    void onRateShifts();
    void onRemoveRateShifts();
    void onRateGroups();
    /// Enables the factor box with "Multiply By Conversion Factor" only.
    void ApplyFactorRule();
    /// Hides the value box and its label while "Flat fee money charges" is ticked.
    void ApplyFlatFeeRule();
    /// Fills the group combo with the top-level groups and selects the code's
    /// group: a deeper group gets an entry of its own.
    void FillRateGroupCombo();
    void SelectGroup(long group);
    /// A CTableRate with both references.
    void Lend(CTableRate& rates) const;

    std::unique_ptr<Ui::FRateCodeMaint> ui;
    std::string rateTable_, rateCode_;
    vb::Date effectiveDate_ = vb::Date::NoDate(), terminationDate_ = vb::Date::NoDate();
};

}  // namespace tavo

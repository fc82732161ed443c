#pragma once

#include <memory>
#include <string>
#include <vector>

#include "rates/CTableRate.h"
#include "rates/forms/MRateCodeRules.h"
#include "utilities/forms/CFormWindow.h"
#include "vb/OleDate.h"

namespace Ui {
class FRateCodeMaint;
}

namespace tavo {

/// "Rate Code Maintenance": one rate code of one rate table with its option
/// flags, conversion factor and rate group. From it a top-level rate group can
/// be added, the code's shifts edited or removed, and (when the caller allows
/// it) the rate group tree opened. OK writes what the user changed of the
/// code and its group link, so another user's edit of other fields stands; a
/// failure (a code removed meanwhile included) keeps the window open with
/// what was typed.
class FRateCodeMaint : public CFormWindow {
    Q_OBJECT
  public:
    explicit FRateCodeMaint(QWidget* parent = nullptr);
    ~FRateCodeMaint() override;

    /// Shows (true) or hides the "Rate Group Maintenance" button.
    void ShowRateGroupsButton(bool show);
    /// Fills the window with the code and its group. A code that is gone, or
    /// that or its groups cannot be read, is said in a message box (with the
    /// reason) and leaves the window empty: false, and the window is not to
    /// be shown.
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
    /// group: a deeper group gets an entry of its own. When the code's group
    /// or the groups cannot be read it says so, leaves the combo and the group
    /// it showed as they were, and returns false.
    bool FillRateGroupCombo();
    /// Empties the key and every box.
    void Clear();
    /// Says why the code could not be read: gone, or the reason of `rates`.
    void SayUnread(const CTableRate& rates, const std::string& rateTable,
                   const std::string& rateCode);
    void SelectGroup(long group);
    /// The code's values as the window holds them, as OK writes them; boxes
    /// whose number is out of range are added to `outOfRange`.
    RateCodeValues EditedValues(std::vector<MRateCodeRules::OutOfRange>& outOfRange) const;
    /// The group of the combo's entry; "All Unassigned" without one.
    long ChosenGroup(CTableRate& rates) const;
    /// A CTableRate with both references.
    void Lend(CTableRate& rates) const;

    std::unique_ptr<Ui::FRateCodeMaint> ui;
    std::string rateTable_, rateCode_;
    vb::Date effectiveDate_ = vb::Date::NoDate(), terminationDate_ = vb::Date::NoDate();
    /// The code as read: OK writes only what differs from it.
    RateCodeValues read_;
    /// The code's stored group link (-1: none) and the group the combo showed.
    long storedGroup_ = -1, shownGroup_ = -1;
};

}  // namespace tavo

#pragma once

#include <memory>
#include <string>
#include <vector>

#include "rates/CTableRate.h"
#include "rates/forms/MRatePicker.h"
#include "utilities/forms/CFormWindow.h"
#include "vb/Variant.h"

namespace Ui {
class FSelectRateCode;
}

namespace tavo {

/// "Select Rate Code": picks one rate code, or several, from one rate table
/// or from all, leaving out the codes the caller names in its exclusion
/// list. OK hands the pick over in `RateTable`, `RateCode`,
/// `RateDescription` and `GetSelectList`; Cancel and the close box empty them
/// and set `UserCancelFlag`. Every row keeps the exact rate table and rate
/// code it was read with, and the results pass those.
class FSelectRateCode : public CFormWindow {
    Q_OBJECT
  public:
    explicit FSelectRateCode(QWidget* parent = nullptr);
    ~FSelectRateCode() override;

    using CFormWindow::AdoConnectionRef;
    using CFormWindow::ConfigSettingsRef;
    /// Lent to the window and its CTableRate.
    void AdoConnectionRef(std::shared_ptr<ado::Connection> connection);
    void ConfigSettingsRef(std::shared_ptr<CConfigSettings> settings);

    /// Whether several rows can be selected; a change applies at once.
    bool AllowMultiSelect() const;
    void AllowMultiSelect(bool allow);
    /// Whether the rate-table combo and its label are shown; a change applies
    /// at once (the rate table and group columns follow at the next fill).
    bool ShowRateTables() const { return showRateTables_; }
    void ShowRateTables(bool show);

    /// The table a fill selects; after OK the picked table ("" for "All"),
    /// after Cancel "".
    const std::string& RateTable() const { return rateTable_; }
    void RateTable(std::string rateTable) { rateTable_ = std::move(rateTable); }
    /// After OK the exact rate code of the selected row ("" without one),
    /// after Cancel "".
    const std::string& RateCode() const { return rateCode_; }
    void RateCode(std::string rateCode) { rateCode_ = std::move(rateCode); }
    /// After OK the selected row's description, after Cancel "".
    const std::string& RateDescription() const { return rateDescription_; }
    /// True after Cancel or the close box, False after OK (and before either).
    bool UserCancelFlag() const { return UserCancel(); }

    /// Appends a pair to the exclusions: ("T", "") leaves out table T, ("",
    /// "C") code C in every table, ("T", "C") code C of table T. The list is
    /// kept across fills and showings.
    void ExcludeListAdd(const std::string& rateTable, const std::string& rateCode);
    void ExcludeListClear();

    /// The selected rows from first to last as (1 To 3, 1 To count): 1 the
    /// rate table, 2 the rate code (both exact), 3 the description; Empty
    /// with count 0 when nothing is selected.
    void GetSelectList(vb::Variant& ListRet, long& ListRetCnt) const;

    /// Fills the combo and the list for `RateTable`: "" or a table that is
    /// not there lists every table, and a database of one table lists that
    /// one. False after a run-time error (shown as "Error#…"), or after
    /// saying with the reason that the rate tables or codes cannot be read:
    /// the combo and the list then keep what they showed, and the callers do
    /// not show the picker.
    bool RefreshList();

  protected:
    void FormCloseBox() override;

  private:
    void onTableChosen();
    void onOk();
    void onCancel();
    /// The table chosen in the combo; "" while "All" (in any case) is chosen.
    std::string ChosenTable() const;
    void ShowCount();

    std::unique_ptr<Ui::FSelectRateCode> ui;
    CTableRate rates_;
    std::vector<MRatePicker::ExclusionPair> exclusions_;
    std::string rateTable_, rateCode_, rateDescription_;
    bool showRateTables_ = true;
    bool refreshing_ = false;
    /// The combo entry of the codes the list shows.
    int shownTable_ = 0;
};

}  // namespace tavo

#pragma once

#include <memory>
#include <string>

#include "utilities/forms/CFormWindow.h"
#include "vb/Variant.h"

namespace Ui {
class FRateShiftMaint;
}

namespace tavo {

/// "Rate Shift Maintenance": the rate values and descriptions of shifts 2 to
/// 9 of one rate code in one rate table, in a grid of eight rows. The other
/// columns of each shift (flags, dates, comments) travel unchanged in the
/// shift list. OK writes, in one transaction, what the user changed of the
/// stored shifts and the shifts not stored yet (a rate code removed meanwhile
/// is reported and the window stays open), or, when every rate value is zero
/// (as stored now, with the user's changes) and the user says so, removes the
/// code's shifts, unless another administrator changed one since it was read
/// (then nothing is removed, the window says so and stays open).
class FRateShiftMaint : public CFormWindow {
    Q_OBJECT
  public:
    explicit FRateShiftMaint(QWidget* parent = nullptr);
    ~FRateShiftMaint() override;

    /// Fills the grid with the code's shifts. False, after showing why, when
    /// the list cannot be read: the window is then not to be shown (OK would
    /// overwrite the stored shifts' other columns with defaults).
    bool RefreshShiftList(const std::string& rateTable, const std::string& rateCode);

  private:
    void onOk();
    /// Writes the grid's values into the list and stores it in one
    /// transaction; false (nothing changed) after showing the failure.
    bool SaveShifts();

    std::unique_ptr<Ui::FRateShiftMaint> ui;
    /// The shift list as read: 19 columns by `shiftCount_` rows.
    vb::Variant shifts_;
    long shiftCount_ = 0;
    /// The list as read, which OK compares with.
    vb::Variant readShifts_;
};

}  // namespace tavo

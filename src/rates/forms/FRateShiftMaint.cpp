/*
 * Edits the rate values and descriptions of a rate code's shifts in a grid and stores or removes
 * them. RefreshShiftList keeps two lists, shifts_ to be edited and readShifts_ as the state the
 * user started from. onOk reads the stored shifts again, asks what to do when the values come out
 * as all zero, and then either removes the shifts or calls SaveShifts. SaveShifts copies the grid
 * into shifts_ and passes both lists on, so that changes can be told from what was read.
 * RefreshShiftList has to succeed before OK is used, since the rate table and code are taken from
 * its list.
 */
#include "rates/forms/FRateShiftMaint.h"

#include <optional>
#include <vector>

#include <QLabel>
#include <QPalette>
#include <QPushButton>

#include "ado/Transaction.h"
#include "host/Host.h"
#include "rates/CTableRate.h"
#include "rates/forms/MRateShiftRules.h"
#include "ui_FRateShiftMaint.h"
#include "utilities/forms/CEditGrid.h"
#include "vb/Information.h"
#include "vb/RuntimeError.h"
#include "vb/Strings.h"

namespace tavo {

namespace {

using host::MsgBox;
using MRateShiftRules::ColumnDescription;
using MRateShiftRules::ColumnRateValue;

/// Gives the rate class the window's connection and configuration.
void Lend(const CFormWindow& window, CTableRate& rates) {
    rates.SetAdoConnectionRef(window.AdoConnectionRef());
    rates.SetConfigSettingsRef(window.ConfigSettingsRef().get());
}

// Grid row 0 is the header, so shift n sits in row n - 1: shift 2 in row 1, shift 9 in row 8.
constexpr int FirstShift = 2;
constexpr int LastShift = 9;

}  // namespace

FRateShiftMaint::FRateShiftMaint(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FRateShiftMaint>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    HelpTopic("rate_shifts");
    CEditGrid& grid = *ui->grdMain;
    // Column 0 holds the "Shift #" labels and is closed to editing.
    grid.SetBeforeEdit([](int, int col) { return col != 0; });
    // Returning false refuses the text; onOk relies on this through CommitEdit.
    grid.SetValidateEdit([](int, int col, QString& text) {
        return MRateShiftRules::AcceptsEdit(col, text.toStdString());
    });
    connect(ui->btnOk, &QPushButton::clicked, this, &FRateShiftMaint::onOk);
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] {
        UserCancel(true);
        hide();
    });
}

FRateShiftMaint::~FRateShiftMaint() = default;

bool FRateShiftMaint::RefreshShiftList(const std::string& rateTable, const std::string& rateCode) {
    CEditGrid& grid = *ui->grdMain;
    try {
        grid.ClearCells();
        grid.SetFixedCols(0);
        grid.SetCols(3);
        // 9 - 2 + 2 makes nine rows: the header and one for each of the eight shifts.
        grid.SetRows(LastShift - FirstShift + 2);
        grid.SetTextMatrix(0, ColumnRateValue, "Rate Value");
        grid.SetTextMatrix(0, ColumnDescription, "Description");
        for (int shift = FirstShift; shift <= LastShift; ++shift) {
            grid.SetTextMatrix(shift - 1, 0, "Shift #" + QString::number(shift));
            grid.SetCellBackColor(shift - 1, 0, palette().color(QPalette::Button));
        }

        CTableRate rates;
        Lend(*this, rates);
        // Emptied before the read, so that shifts of a code loaded earlier are not taken for this
        // one's.
        shifts_ = vb::Variant();
        shiftCount_ = 0;
        if (!rates.GetRateShiftList(rateTable, rateCode, shifts_, shiftCount_)) {
            MsgBox("Unable to load rate shift table: " + rates.LastErrorMessage(),
                   host::vbCritical);
            return false;
        }
        // The baseline for saving and removing. SaveShifts writes its edits into shifts_ and
        // leaves this member alone.
        readShifts_ = shifts_;
        for (long r = 1; r <= shiftCount_; ++r) {
            const std::string shift = vb::CStr(shifts_.Array().At(3, r));
            // A row whose shift number is not numeric has no place in the grid and is not shown.
            if (!vb::IsNumericText(shift)) continue;
            // The row follows from the shift number and not from the position in the list: shift
            // "4" goes to row 3.
            const int row = static_cast<int>(vb::CLng(shift)) - 1;
            grid.SetTextMatrix(row, ColumnRateValue,
                               QString::fromStdString(vb::CStr(shifts_.Array().At(4, r))));
            grid.SetTextMatrix(row, ColumnDescription,
                               QString::fromStdString(vb::CStr(shifts_.Array().At(5, r))));
        }
        grid.SetCurrentCell(1, ColumnRateValue);
        grid.AutoSizeColumns(0, 2);
        ui->lblRateTableAndCode->setText(
            QString::fromStdString("[ " + vb::Trim(rateTable) + " / " + vb::Trim(rateCode) + " ]"));
        return true;
    } catch (const vb::RuntimeError& e) {
        MsgBox("Unable to load rate shift table: " + e.Description, host::vbOKOnly);
        return false;
    }
}

void FRateShiftMaint::onOk() {
    CEditGrid& grid = *ui->grdMain;
    // An edit still open is committed first; a refused one stays open.
    if (!grid.CommitEdit()) return;
    try {
        // Both names come from the first row of the list, so the values passed on are those that
        // were read, not the trimmed ones in the label.
        const std::string rateTable = vb::CStr(shifts_.Array().At(1, 1));
        const std::string rateCode = vb::CStr(shifts_.Array().At(2, 1));
        // The question is decided on the shifts as stored now, with the
        // changes made here on top.
        CTableRate rates;
        Lend(*this, rates);
        vb::Variant stored;
        long storedCount = 0;
        if (!rates.GetRateShiftList(rateTable, rateCode, stored, storedCount)) {
            MsgBox("Unable to update rate shift table: " + rates.LastErrorMessage(),
                   host::vbCritical);
            return;
        }
        // Three parallel lists of rate values: as first read, as the grid shows them now, and as
        // stored at this moment.
        std::vector<std::string> read, shown, now;
        for (long i = 1; i <= shiftCount_; ++i) {
            read.push_back(vb::CStr(readShifts_.Array().At(4, i)));
            // Pairs list row i with grid row i, while the fill placed rows by shift number. The
            // two agree as long as the list runs in shift order from 2, so that row 3 is shift 4.
            shown.push_back(grid.TextMatrix(static_cast<int>(i), ColumnRateValue).toStdString());
            // The second read may return fewer rows than the first, so `now` can be shorter than
            // the other two.
            if (i <= storedCount) now.push_back(vb::CStr(stored.Array().At(4, i)));
        }
        // A rate code removed meanwhile is no question: the save says it is gone.
        if (rates.RateCodeExists(rateTable, rateCode) &&
            MRateShiftRules::AllRateValuesZero(
                MRateShiftRules::RateValuesToDecideOn(read, shown, now))) {
            const auto action = MRateShiftRules::ZeroValueActionOf(
                MsgBox(MRateShiftRules::ZeroValueQuestion(), MRateShiftRules::ZeroValueStyle,
                       MRateShiftRules::ZeroValueTitle));
            // Nothing has been written yet, so the user can simply go on editing. An answer that
            // is neither this nor removal goes on to SaveShifts and stores the zeros.
            if (action == MRateShiftRules::ZeroValueAction::StayOpen) return;
            if (action == MRateShiftRules::ZeroValueAction::RemoveAllShifts) {
                // Only shifts still as read go: another administrator's stay.
                if (!rates.RemoveAllRateShiftsAsRead(rateTable, rateCode, readShifts_,
                                                     shiftCount_)) {
                    MsgBox("Unable to remove all rate shifts: " + rates.LastErrorMessage(),
                           host::vbCritical);
                    return;
                }
                // Returns without SaveShifts, which would otherwise send the shifts just removed
                // to be stored again.
                UserCancel(false);
                hide();
                return;
            }
        }
        // Reached when some value is not zero, when the rate code no longer exists, or when the
        // user chose to keep the zeros. On failure SaveShifts has already shown the reason.
        if (!SaveShifts()) return;
        UserCancel(false);
        hide();
    } catch (const vb::RuntimeError& e) {
        MsgBox("Unable to save Rate Shift table: " + e.Description, host::vbOKOnly);
    }
}

bool FRateShiftMaint::SaveShifts() {
    const CEditGrid& grid = *ui->grdMain;
    // A reference into the member, so the loop edits shifts_ itself; only columns 4 and 5 are
    // touched and the others keep what was read.
    vb::VariantArray& list = shifts_.Array();
    for (long i = 1; i <= shiftCount_; ++i) {
        const std::string value =
            grid.TextMatrix(static_cast<int>(i), ColumnRateValue).toStdString();
        // A cleared rate cell is stored as "0"; a cleared description below stays empty.
        list.At(4, i) = value.empty() ? std::string("0") : value;
        list.At(5, i) = grid.TextMatrix(static_cast<int>(i), ColumnDescription).toStdString();
    }
    CTableRate rates;
    Lend(*this, rates);
    // All eight shifts or none: a failing row leaves the stored shifts as they were.
    std::optional<ado::Transaction> transaction;
    // The optional lets the guard exist only when there is a connection, yet live until the method
    // ends. Without a connection the update is still called, with no transaction around it.
    if (AdoConnectionRef()) transaction.emplace(*AdoConnectionRef());
    if (!rates.UpdateRateShiftListChanges(readShifts_, shifts_, shiftCount_)) {
        // The rollback precedes the message box, so no transaction waits on the user. readShifts_
        // is unchanged, and a second OK copies the grid again and compares with the same baseline.
        if (transaction) transaction->rollback();
        MsgBox("Unable to update rate shift table: " + rates.LastErrorMessage(), host::vbCritical);
        return false;
    }
    // Without this commit the guard would undo the update on leaving the method.
    if (transaction) transaction->commit();
    return true;
}

}  // namespace tavo

/*
 * Shows the rate codes of one rate table, or of all tables, and offers adding, editing,
 * duplicating and removing codes, shifts and whole tables. Database work goes through rates_, and
 * editors open in their own wrappers with the window's connection and settings, so both references
 * must be set first. RefreshList brings the combo, the list, the count and the buttons in line
 * with the database, and successful changes to codes and tables end in it. While it runs,
 * refreshing_ keeps the combo's change signal from calling it again.
 */
#include "rates/forms/FRateCodeLstMaint.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "host/Host.h"
#include "rates/forms/CFRateCodeMaint.h"
#include "rates/forms/CFRateShiftMaint.h"
#include "rates/forms/MRateCodeRows.h"
#include "ui_FRateCodeLstMaint.h"
#include "utilities/forms/CFInputBox.h"
#include "utilities/forms/CWaitCursor.h"
#include "utilities/forms/MErrorBox.h"
#include "vb/RuntimeError.h"
#include "vb/Strings.h"
#include "vb/Variant.h"

namespace tavo {

namespace {

using host::MsgBox;

/// Asks one value in a fresh input box; false when it was cancelled or empty.
bool Ask(const std::string& title, const std::string& prompt, long maxLength,
         const std::string& helpTopic, std::string& value) {
    CFInputBox box;
    box.Title(title);
    box.Prompt(prompt);
    box.MaxValueLength(maxLength);
    box.HelpTopic(helpTopic);
    box.ShowForm(1);
    if (box.UserCancel()) return false;
    // Written before the test for empty: a cancelled box leaves the caller's value as it was,
    // while OK on an empty box sets it to "" and still returns false.
    value = box.Value();
    return !value.empty();
}

// Positions of the exact table and code among the values stored with each row. MRateCodeRows fills
// the rows, so its order must match these.
constexpr int ValueTable = 0;
constexpr int ValueCode = 1;

constexpr const char* kTablesUnread = "Unable to load rate table list: ";
constexpr const char* kCodesUnread = "Unable to load rate code list: ";

}  // namespace

FRateCodeLstMaint::FRateCodeLstMaint(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FRateCodeLstMaint>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    HelpTopic("define_rate_codes");
    ui->lvwRateCodes->SetColumns(MRateCodeRows::Columns());
    // Refills the combo does itself raise no refill; a choice by the user does.
    connect(ui->cmbRateTable, &QComboBox::currentIndexChanged, this, [this] {
        // The buttons are set even during a refill, since the chosen index may have changed then
        // too.
        if (!refreshing_) RefreshList(ui->cmbRateTable->currentText().toStdString());
        SetTableButtons();
    });
    connect(ui->btnAddRateCode, &QPushButton::clicked, this, &FRateCodeLstMaint::onAddRateCode);
    connect(ui->btnAddRateTable, &QPushButton::clicked, this, &FRateCodeLstMaint::onAddRateTable);
    connect(ui->btnDuplicateRateTable, &QPushButton::clicked, this,
            &FRateCodeLstMaint::onDuplicateRateTable);
    connect(ui->btnRemoveRateTable, &QPushButton::clicked, this,
            &FRateCodeLstMaint::onRemoveRateTable);
    connect(ui->btnRemoveRateCode, &QPushButton::clicked, this,
            &FRateCodeLstMaint::onRemoveRateCodes);
    connect(ui->btnRemoveRateShifts, &QPushButton::clicked, this,
            &FRateCodeLstMaint::onRemoveRateShifts);
    connect(ui->btnEditRateCode, &QPushButton::clicked, this, &FRateCodeLstMaint::onEditRateCode);
    connect(ui->lvwRateCodes, &QAbstractItemView::doubleClicked, this,
            &FRateCodeLstMaint::onEditRateCode);
    connect(ui->btnRateShifts, &QPushButton::clicked, this, &FRateCodeLstMaint::onEditRateShifts);
    connect(ui->btnOK, &QPushButton::clicked, this, &QWidget::hide);
    SetTableButtons();
}

FRateCodeLstMaint::~FRateCodeLstMaint() = default;

void FRateCodeLstMaint::AdoConnectionRef(std::shared_ptr<ado::Connection> connection) {
    // rates_ gets its copy before the move on the next line empties the parameter.
    rates_.SetAdoConnectionRef(connection);
    CFormWindow::AdoConnectionRef(std::move(connection));
}

void FRateCodeLstMaint::ConfigSettingsRef(std::shared_ptr<CConfigSettings> settings) {
    // The plain pointer is taken before the move, after which get() would return null.
    rates_.SetConfigSettingsRef(settings.get());
    CFormWindow::ConfigSettingsRef(std::move(settings));
}

bool FRateCodeLstMaint::RefreshList(const std::string& rateTable) {
    // Must be cleared on every way out. If it stayed true, choosing another table in the combo
    // would no longer refill the list.
    refreshing_ = true;
    bool ok = true;
    {
        // The inner block limits the life of the refill object, which is gone before the count is
        // shown and the focus is set.
        CKeyedList& list = *ui->lvwRateCodes;
        // Read before anything is emptied: a list that cannot be read keeps
        // the table and the codes last read, rather than showing none as if
        // none were stored.
        MRateCodeRows::Listing listing;
        // Stays false when Read throws, so a run-time error is handled like a read that failed:
        // the old list and table remain.
        bool read = false;
        try {
            read = MRateCodeRows::Read(rates_, rateTable, listing, kTablesUnread, kCodesUnread);
        } catch (const vb::RuntimeError& e) {
            MErrorBox::ShowRunTimeError(e);
        }
        if (!read) {
            // A table chosen in the combo goes back to the one listed.
            ui->cmbRateTable->setCurrentIndex(shownTable_);
            // Cleared only after the combo has been put back, so that change does not start
            // another read.
            refreshing_ = false;
            SetTableButtons();
            return false;
        }
        // Asked before the refill starts. It separates a first fill, which selects the first row,
        // from a refill whose selected row has disappeared, which selects none.
        const bool hadSelection = !list.SelectedKey().isEmpty();
        auto fill = list.Refill();
        try {
            MRateCodeRows::FillRateTables(*ui->cmbRateTable, listing);
            // Updated only once the combo holds the new tables, because it is an index into them.
            // A later failed read returns the combo to this entry.
            shownTable_ = listing.chosen;
            MRateCodeRows::AddRateCodes(fill, listing);
        } catch (const vb::RuntimeError& e) {
            MErrorBox::ShowRunTimeError(e);
            ok = false;
        }
        // Also reached after a run-time error, so the refill is ended in both cases; ok then keeps
        // the first row from being selected in a list that may be incomplete.
        const bool restored = fill.End();
        // Without a selection before, the first row is selected; a selected
        // row that is gone leaves none selected.
        if (ok && !hadSelection && !restored && list.Count() > 0) list.SelectRow(0);
    }
    // A new table can be added only when codes are listed and the combo has an entry besides its
    // first. Otherwise onAddRateCode offers the STANDARD table instead.
    ui->btnAddRateTable->setEnabled(ui->lvwRateCodes->Count() > 0 && ui->cmbRateTable->count() > 1);
    ui->lblRateCodeCount->setText("Rate Code Entries: " +
                                  QString::number(ui->lvwRateCodes->Count()));
    // The list may also be refilled before the window is shown, and the focus is left alone then.
    if (isVisible()) ui->lvwRateCodes->setFocus();
    refreshing_ = false;
    SetTableButtons();
    return ok;
}

std::string FRateCodeLstMaint::ChosenTable() const {
    const std::string text = ui->cmbRateTable->currentText().toStdString();
    return vb::UCase(text) == "ALL" ? std::string() : text;
}

void FRateCodeLstMaint::SetTableButtons() {
    // Index 0 is the entry for all tables and -1 means that nothing is chosen, so only an index of
    // 1 or more names a table that can be duplicated or removed.
    const bool table = ui->cmbRateTable->currentIndex() > 0;
    ui->btnDuplicateRateTable->setEnabled(table);
    ui->btnRemoveRateTable->setEnabled(table);
}

void FRateCodeLstMaint::onAddRateCode() {
    // Used when there is no table to choose from. Tables are listed from the rates stored under
    // them, so the first code added brings this one into being.
    std::string table = "STANDARD";
    if (ui->lvwRateCodes->Count() > 0 && ui->cmbRateTable->count() > 1) {
        table = ui->cmbRateTable->currentText().toStdString();
        // A new code needs one particular table, so the entry for all tables is refused here.
        if (vb::UCase(table) == "ALL") {
            MsgBox("Please select a rate table first.", host::vbInformation);
            return;
        }
    }
    std::string code;
    if (Ask("Add New Rate Code", "Enter new rate code to add to rate table '" + table + "'", 8,
            "add_rate_code", code)) {
        // Checked before adding, so a duplicate gets its own message instead of the general
        // failure text.
        if (rates_.RateCodeExists(table, code)) {
            MsgBox("Rate code '" + code + "' already exists in rate table '" + table + "'",
                   host::vbCritical);
        } else if (!rates_.AddRateCode(0, table, code)) {
            MsgBox("Unable to add new rate code: " + rates_.LastErrorMessage(), host::vbCritical);
        } else {
            // The new code is edited at once; it stays in the table either way.
            OpenEditor(table, code);
            // Lists the combo's table again whether the editor was saved or cancelled.
            RefreshList(ui->cmbRateTable->currentText().toStdString());
        }
    }
    ui->lvwRateCodes->setFocus();
}

bool FRateCodeLstMaint::OpenEditor(const std::string& rateTable, const std::string& rateCode) {
    CFRateCodeMaint editor;
    editor.AdoConnectionRef(AdoConnectionRef());
    editor.ConfigSettingsRef(ConfigSettingsRef());
    // False stands for a code that could not be loaded as well as for a cancelled editor, so a
    // caller that needs the difference has to find it out itself.
    if (!editor.RefreshRateCode(rateTable, rateCode)) return false;
    editor.ShowForm(1);
    return !editor.UserCancel();
}

bool FRateCodeLstMaint::SingleSelection(int& row) const {
    // No selection returns false silently, while two or more rows bring up a message. The row is
    // set in both cases, but callers use it only when the result is true.
    const QList<int> rows = ui->lvwRateCodes->SelectedRows();
    row = ui->lvwRateCodes->SelectedRow();
    if (row < 0) return false;
    if (rows.size() >= 2) {
        MsgBox("Please select only one rate to be edited.", host::vbInformation);
        return false;
    }
    return true;
}

void FRateCodeLstMaint::onEditRateCode() {
    CKeyedList& list = *ui->lvwRateCodes;
    int row = -1;
    // After a false OpenEditor the code is looked up again. RateCodeExists can be false because
    // the code is gone or because the lookup failed, and only the first, with an empty error text,
    // refills the list. A plain cancel on an existing code leaves the list untouched.
    if (SingleSelection(row)) {
        const std::string table = list.Value(row, ValueTable);
        const std::string code = list.Value(row, ValueCode);
        // The combo lists the tables without the blanks a CHAR column pads with.
        // A code the editor found gone leaves the list too.
        if (OpenEditor(table, code) ||
            (!rates_.RateCodeExists(table, code) && rates_.LastErrorMessage().empty()))
            RefreshList(vb::RTrim(table));
    }
    list.setFocus();
}

void FRateCodeLstMaint::onEditRateShifts() {
    CKeyedList& list = *ui->lvwRateCodes;
    int row = -1;
    if (SingleSelection(row)) {
        CFRateShiftMaint shifts;
        shifts.AdoConnectionRef(AdoConnectionRef());
        shifts.ConfigSettingsRef(ConfigSettingsRef());
        // Opens only when the shifts could be loaded. The list of codes is not refilled
        // afterwards.
        if (shifts.RefreshShiftList(list.Value(row, ValueTable), list.Value(row, ValueCode)))
            shifts.ShowForm(1);
    }
    list.setFocus();
}

void FRateCodeLstMaint::onAddRateTable() {
    std::string table;
    if (!Ask("Add New Rate Table", "Enter new rate table to add:", 8, "add_rate_table", table))
        return;
    // A table has no record of its own here: it is listed because rates carry its name. A new one
    // is therefore created by adding a first code called Default.
    if (rates_.AddRateCode(0, table, "Default")) {
        RefreshList(table);
    } else {
        MsgBox("Unable to add new rate table: " + rates_.LastErrorMessage(), host::vbCritical);
    }
}

void FRateCodeLstMaint::onDuplicateRateTable() {
    if (ui->cmbRateTable->currentIndex() <= 0) {
        MsgBox("No rate table selected.", host::vbCritical);
        return;
    }
    const std::string table = ui->cmbRateTable->currentText().toStdString();
    std::string newTable;
    if (!Ask("Duplicate Rate Table '" + table + "' To:", "Enter name of new rate table:", 8,
             "duplicate_rate_table", newTable))
        return;
    // Catches the table's own name in any case, so "gold" is refused as a copy of "GOLD".
    // DuplicateRateTable then compares the name with all the listed tables.
    if (vb::UCase(newTable) == vb::UCase(table)) {
        MsgBox("Rate tables cannot be named the same.", host::vbCritical);
        return;
    }
    bool duplicated = false;
    {
        // The block ends the wait cursor before the list is refilled or a message appears.
        CWaitCursor wait;
        host::Yield();
        duplicated = rates_.DuplicateRateTable(table, newTable);
    }
    if (duplicated) {
        RefreshList(newTable);
    } else {
        MsgBox("Unable to duplicate rate table '" + table + "' to new rate table '" + newTable +
                   "' " + rates_.LastErrorMessage(),
               host::vbCritical);
    }
}

void FRateCodeLstMaint::onRemoveRateTable() {
    if (ui->cmbRateTable->currentIndex() <= 0) {
        MsgBox("No rate table selected.", host::vbCritical);
        return;
    }
    const std::string table = ui->cmbRateTable->currentText().toStdString();
    const char* title = "Remove Rate Code Table";
    // Two questions guard the removal, and their default buttons are No and Cancel, so pressing
    // Enter at either one removes nothing.
    if (MsgBox("Okay to remove rate table '" + table + "' and all of its rate codes?",
               host::vbYesNo | host::vbQuestion | host::vbDefaultButton2, title) != host::vbYes)
        return;
    if (MsgBox("Warning: Removing a rate table cannot be reversed.\r\n\r\nPress Cancel now to "
               "stop removal of rate table '" +
                   table + "'. Otherwise, press OK.",
               host::vbOKCancel | host::vbExclamation | host::vbDefaultButton2,
               title) != host::vbOK)
        return;
    bool removed = false;
    {
        CWaitCursor wait;
        removed = rates_.RemoveRateTable(table);
    }
    if (removed) {
        // The removed table can no longer be chosen, so the refill names none.
        RefreshList("");
    } else {
        MsgBox("Unable to remove rate table '" + table + "': " + rates_.LastErrorMessage(),
               host::vbCritical);
    }
}

// Both removals share RemoveSelected and differ only in their texts and in the CTableRate method
// they pass.
void FRateCodeLstMaint::onRemoveRateCodes() {
    RemoveSelected({"Would you like to confirm deleting each rate code?",
                    "Do you want to remove rate code",
                    "Unable to remove rate code: ", &CTableRate::RemoveRateCode});
}

void FRateCodeLstMaint::onRemoveRateShifts() {
    RemoveSelected({"Would you like to confirm deleting rate shifts for each rate code?",
                    "Do you want to remove rate shifts for rate code",
                    "Unable to remove all shifts from rate code: ",
                    &CTableRate::RemoveAllRateShiftsFromRateCode});
}

void FRateCodeLstMaint::RemoveSelected(const Removal& removal) {
    CKeyedList& list = *ui->lvwRateCodes;
    const QList<int> rows = list.SelectedRows();
    if (rows.isEmpty()) return;
    // A single selected row is always asked about. With several, the first answer decides: Yes
    // asks about each code, No removes them all without further questions, and Cancel, the
    // default, changes nothing.
    bool confirm = true;
    if (rows.size() >= 2) {
        const host::MsgBoxResult answer =
            MsgBox(removal.severalQuestion,
                   host::vbYesNoCancel | host::vbQuestion | host::vbDefaultButton3);
        if (answer == host::vbCancel) return;
        confirm = answer == host::vbYes;
    }
    // The exact values of every selected row, taken before anything changes.
    struct Item {
        std::string table, code;
    };
    std::vector<Item> items;
    for (int row : rows) items.push_back({list.Value(row, ValueTable), list.Value(row, ValueCode)});
    for (const Item& item : items) {
        if (confirm) {
            const host::MsgBoxResult answer =
                MsgBox(std::string(removal.itemQuestion) + " '" + vb::Trim(item.code) + "'" +
                           " from rate table '" + vb::Trim(item.table) + "'?",
                       host::vbYesNoCancel | host::vbQuestion | host::vbDefaultButton2,
                       "Remove Rate Code");
            // Cancel ends the loop but still reaches the refill below, since earlier codes may
            // already be gone; No skips just this code. With Yes for the first, No for the second
            // and Cancel for the third, only the first is removed.
            if (answer == host::vbCancel) break;
            if (answer == host::vbNo) continue;
        }
        // Calls the chosen method on rates_. The first failure is shown and the codes after it are
        // not tried.
        if (!(rates_.*removal.remove)(item.table, item.code)) {
            MsgBox(removal.failure + rates_.LastErrorMessage(), host::vbCritical);
            return;
        }
    }
    // The combo lists the tables without the blanks a CHAR column pads with.
    const int selected = list.SelectedRow();
    // The list still holds its old rows at this point, so the selected row can name its table even
    // if its code was just removed. Without a selected row no table is named.
    RefreshList(selected >= 0 ? vb::RTrim(list.Value(selected, ValueTable)) : std::string());
    list.setFocus();
}

}  // namespace tavo

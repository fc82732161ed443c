/*
 * Fills a form from one stored rate code, lets the user edit it and writes the changes back when
 * OK is pressed. RefreshRateCode has to succeed first: it sets the key, the values as read and the
 * group link that onOk later compares against. On failure it empties all of these through Clear,
 * and onOk then refuses to save. EditedValues is the reverse of RefreshRateCode, so a field added
 * to one needs its counterpart in the other. Database work goes through short-lived CTableRate
 * objects that Lend equips, and their LastErrorMessage supplies the reason shown to the user.
 * Adding a group and removing shifts take effect at once, not with OK.
 */
#include "rates/forms/FRateCodeMaint.h"

#include <utility>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "host/Host.h"
#include "platform/EAdminTables.h"
#include "platform/MColumnWidths.h"
#include "rates/CTableRate.h"
#include "rates/forms/CFRateGroupMaint.h"
#include "rates/forms/CFRateShiftMaint.h"
#include "rates/forms/MRateCodeRules.h"
#include "ui_FRateCodeMaint.h"
#include "utilities/forms/CFInputBox.h"
#include "utilities/forms/MNumberBoxes.h"
#include "utilities/forms/MTextBoxes.h"
#include "vb/Information.h"
#include "vb/Strings.h"
#include "vb/Variant.h"

namespace tavo {

namespace {

using host::MsgBox;
namespace Rules = MRateCodeRules;

// Text crosses between std::string and Qt as UTF-8, here and in S.
QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

std::string S(const QLineEdit* box) {
    return box->text().toStdString();
}

// Entries are added in the order of the vector, because StoredOf turns the combo's index straight
// back into a position in that same vector.
void FillFlagCombo(QComboBox& combo, const std::vector<Rules::FlagEntry>& entries) {
    combo.clear();
    for (const Rules::FlagEntry& entry : entries) combo.addItem(entry.text);
    combo.setCurrentIndex(0);
}

// With nothing selected the index is -1, and the stored text is then "", as it is for an index
// past the end.
std::string StoredOf(const QComboBox& combo, const std::vector<Rules::FlagEntry>& entries) {
    const int index = combo.currentIndex();
    return index >= 0 && index < static_cast<int>(entries.size())
               ? entries[static_cast<std::size_t>(index)].stored
               : "";
}

std::string Letter(const QCheckBox& box, const char* letter) {
    return box.isChecked() ? letter : "";
}

/// The title of `group` anywhere below `parent` in the group tree; false when
/// it is not there, or when a list could not be read (`failed` then true).
bool FindGroupTitle(CTableRate& rates, long parent, long group, std::string& title, bool& failed,
                    int depth = 0) {
    vb::Variant list;
    long count = 0;
    // Ends the descent if groups form a loop, such as 5 under 9 and 9 under 5. The list read at
    // depth 64 is the last one; deeper calls answer "not found" without setting `failed`.
    if (depth > 64) return false;
    if (!rates.GetRateGroupList(parent, list, count)) {
        failed = true;
        return false;
    }
    for (long i = 1; i <= count; ++i) {
        // Each list entry is a column: row 1 holds the group number, row 2 its title, both counted
        // from 1.
        const long child = vb::CLng(list.Array().At(1, i));
        if (child == group) {
            title = vb::CStr(list.Array().At(2, i));
            return true;
        }
        // Depth first: the whole subtree of a child is searched before its next sibling. A group
        // listed as its own child is skipped, since it would only read the same list again.
        if (child != parent && FindGroupTitle(rates, child, group, title, failed, depth + 1))
            return true;
        // A failed read further down ends the whole search, so that the caller does not take
        // "could not look" for "not there".
        if (failed) return false;
    }
    return false;
}

}  // namespace

FRateCodeMaint::FRateCodeMaint(QWidget* parent)
    : CFormWindow(parent), ui(std::make_unique<Ui::FRateCodeMaint>()) {
    ui->setupUi(this);
    setWindowFlag(Qt::WindowMinimizeButtonHint, false);
    HelpTopic("edit_rate_code");
    for (QLineEdit* box :
         {ui->txtRateDescription, ui->txtRateValue, ui->txtRateIndex, ui->txtFactor,
          ui->txtRateValue8, ui->txtRateValue10, ui->txtDetailDescription, ui->txtComments})
        MTextBoxes::SelectAllOnFocus(*box);
    for (QLineEdit* box : {ui->txtRateValue, ui->txtRateIndex, ui->txtFactor, ui->txtResourceValue,
                           ui->txtDiscountDollars, ui->txtDiscount, ui->txtDiscountIndex})
        MNumberBoxes::AcceptNumbers(*box, MNumberBoxes::Form::Decimal);
    // `activated` fires only when the user picks an entry, not on setCurrentIndex, so code that
    // sets this combo has to call ApplyFactorRule itself. `toggled` also fires for changes made in
    // code, but only when the state really changes.
    connect(ui->cmbRateValue3, &QComboBox::activated, this, &FRateCodeMaint::ApplyFactorRule);
    connect(ui->chkRateValue7, &QCheckBox::toggled, this, &FRateCodeMaint::ApplyFlatFeeRule);
    connect(ui->btnOk, &QPushButton::clicked, this, &FRateCodeMaint::onOk);
    // The window is only hidden; the caller learns of the cancel from UserCancel.
    connect(ui->btnCancel, &QPushButton::clicked, this, [this] {
        UserCancel(true);
        hide();
    });
    connect(ui->btnAddRateGroup, &QPushButton::clicked, this, &FRateCodeMaint::onAddRateGroup);
    connect(ui->btnRateShifts, &QPushButton::clicked, this, &FRateCodeMaint::onRateShifts);
    connect(ui->btnRemoveRateShifts, &QPushButton::clicked, this,
            &FRateCodeMaint::onRemoveRateShifts);
    connect(ui->btnRateGroups, &QPushButton::clicked, this, &FRateCodeMaint::onRateGroups);
}

FRateCodeMaint::~FRateCodeMaint() = default;

// Puts the flag combos back on their first entry and empties the group combo, so running it after
// RefreshRateCode would wipe what that has set.
void FRateCodeMaint::FormLoad() {
    FillFlagCombo(*ui->cmbRateValue3, Rules::ConversionEntries());
    FillFlagCombo(*ui->cmbRateValue5, Rules::DecimalsEntries());
    FillFlagCombo(*ui->cmbRateValue6, Rules::SubtotalEntries());
    ApplyFactorRule();
    ui->cmbRateGroups->clear();
}

void FRateCodeMaint::ShowRateGroupsButton(bool show) {
    ui->btnRateGroups->setVisible(show);
}

// The settings are passed as a plain pointer that does not keep them alive, so `rates` must not
// outlive their owner. The callers here pass local objects.
void FRateCodeMaint::Lend(CTableRate& rates) const {
    rates.SetAdoConnectionRef(AdoConnectionRef());
    rates.SetConfigSettingsRef(ConfigSettingsRef().get());
}

// Reads the row first, then the group, and only then fills the boxes. Either failure ends in
// Clear, so values of a previously shown code never stay behind under a new key.
bool FRateCodeMaint::RefreshRateCode(const std::string& rateTable, const std::string& rateCode) {
    CTableRate rates;
    Lend(rates);
    RateCodeValues values;
    if (!rates.GetRateCode(rateTable, rateCode, values)) {
        Clear();
        SayUnread(rates, rateTable, rateCode);
        return false;
    }
    // Set before the group combo is filled, because FillRateGroupCombo looks up the link by
    // rateCode_. The key is kept exactly as passed, padding included; only titles and messages use
    // the trimmed form.
    rateTable_ = rateTable;
    rateCode_ = rateCode;
    // The group first: a window whose group is not known is not shown, so
    // OK never moves the code into a group the user did not see.
    if (!FillRateGroupCombo()) {
        // FillRateGroupCombo has already told the user the reason, so no second message is shown.
        Clear();
        return false;
    }
    // A fixed-width column pads the codes; the lists show them trimmed too.
    ui->fraRate->setTitle(Q("[ " + vb::Trim(rateTable) + " / " + vb::Trim(rateCode) + " ]"));
    // The boxes take no more than their columns hold.
    const auto widths = MColumnWidths::TextColumnWidths(AdoConnectionRef(),
                                                        ConfigSettingsRef().get(), EAdminTable_Rate);
    const auto width = [&widths](const char* column) {
        return MColumnWidths::WidthOf(widths, column);
    };
    MTextBoxes::SetTextWithin(*ui->txtRateDescription, Q(vb::Trim(values.Description)),
                              width("Description"));
    ui->txtRateValue->setText(Q(vb::CStr(values.RateValue)));
    ui->txtRateIndex->setText(Q(vb::CStr(static_cast<int32_t>(values.RateIndex))));
    ui->txtResourceValue->setText(Q(vb::CStr(values.ResourceValue)));
    ui->txtDiscountDollars->setText(Q(vb::CStr(values.DiscountDollars)));
    ui->txtDiscount->setText(Q(vb::CStr(values.Discount)));
    ui->txtDiscountIndex->setText(Q(vb::CStr(values.DiscountIndex)));
    // The flag index is one below the number in the widget's name: chkRateValue1 is f[0],
    // chkRateValue11 is f[10]. EditedValues uses the same mapping, and the two must stay in step.
    const RateFlags& f = values.Flags;
    ui->chkRateValue1->setChecked(Rules::Ticked(f[0], "F"));
    ui->chkRateValue2->setChecked(Rules::Ticked(f[1], "M"));
    ui->cmbRateValue3->setCurrentIndex(Rules::EntryOf(Rules::ConversionEntries(), f[2]));
    ui->chkRateValue4->setChecked(Rules::Ticked(f[3], "N"));
    ui->cmbRateValue5->setCurrentIndex(Rules::EntryOf(Rules::DecimalsEntries(), f[4]));
    ui->cmbRateValue6->setCurrentIndex(Rules::EntryOf(Rules::SubtotalEntries(), f[5]));
    ui->chkRateValue7->setChecked(Rules::Ticked(f[6], "$"));
    ui->txtRateValue8->setText(Q(Rules::ReportFlag(f[7])));
    // Shown in a label, so the user cannot change it; EditedValues reads it back from there and
    // passes it on.
    ui->lblRateValue9->setText(Q(f[8]));
    ui->txtRateValue10->setText(Q(Rules::ReportFlag(f[9])));
    ui->chkRateValue11->setChecked(Rules::Ticked(f[10], "Y"));
    // The factor appears only when the conversion flag calls for it. Under another conversion the
    // box stays empty and EditedValues writes 0.
    ui->txtFactor->setText(f[2] == Rules::FactorConversion ? Q(vb::CStr(values.Factor))
                                                           : QString());
    MTextBoxes::SetTextWithin(*ui->txtCurrencySymbol, Q(values.CurrencySymbol),
                              width("CurrencySymbol"));
    MTextBoxes::SetTextWithin(*ui->txtDetailDescription, Q(values.DetailDescription),
                              width("DetailDescription"));
    MTextBoxes::SetTextWithin(*ui->txtComments, Q(values.Comments), width("Comments"));
    // The dates have no box in this window. They are carried in members so that EditedValues
    // returns them as they were read.
    effectiveDate_ = values.EffectiveDate;
    terminationDate_ = values.TerminationDate;
    // The baseline for onOk: UpdateRateCodeChanges gets it next to the edited values and can tell
    // from the pair what the user changed.
    read_ = values;
    ApplyFactorRule();
    ApplyFlatFeeRule();
    return true;
}

// The empty key is what marks the window as holding no code: onOk and onRemoveRateShifts test it.
// The number boxes get "0" rather than an empty text.
void FRateCodeMaint::Clear() {
    rateTable_.clear();
    rateCode_.clear();
    ui->fraRate->setTitle(QString());
    for (QLineEdit* box : {ui->txtRateDescription, ui->txtRateValue8, ui->txtRateValue10,
                           ui->txtCurrencySymbol, ui->txtDetailDescription, ui->txtComments})
        box->clear();
    ui->lblRateValue9->clear();
    for (QLineEdit* box : {ui->txtRateValue, ui->txtRateIndex, ui->txtResourceValue,
                           ui->txtDiscountDollars, ui->txtDiscount, ui->txtDiscountIndex})
        box->setText("0");
    for (QCheckBox* box : {ui->chkRateValue1, ui->chkRateValue2, ui->chkRateValue4,
                           ui->chkRateValue7, ui->chkRateValue11})
        box->setChecked(false);
    for (QComboBox* combo : {ui->cmbRateValue3, ui->cmbRateValue5, ui->cmbRateValue6})
        combo->setCurrentIndex(0);
    ui->cmbRateGroups->clear();
    // Forgets the link together with the key, so the group of an earlier code cannot be compared
    // with that of a later one.
    storedGroup_ = shownGroup_ = -1;
    read_ = {};
    effectiveDate_ = terminationDate_ = vb::Date::NoDate();
    ApplyFactorRule();
    ApplyFlatFeeRule();
}

void FRateCodeMaint::SayUnread(const CTableRate& rates, const std::string& rateTable,
                               const std::string& rateCode) {
    const std::string code = vb::Trim(rateCode);
    const std::string table = vb::Trim(rateTable);
    // A read that found no row is told apart from one that failed by asking
    // once more whether the row is there.
    CTableRate check;
    // A second object is used so that the check does not disturb the error message held in
    // `rates`, which is still needed below.
    Lend(check);
    // "Gone" needs both a negative answer and no error. If the check itself fails, or finds the
    // row after all, the reason of the first read is shown instead.
    if (!check.RateCodeExists(rateTable, rateCode) && check.LastErrorMessage().empty()) {
        MsgBox("The rate code '" + code + "' of rate table '" + table + "' no longer exists.",
               host::vbExclamation);
        return;
    }
    MsgBox("Unable to read rate code '" + code + "' of rate table '" + table +
               "': " + rates.LastErrorMessage(),
           host::vbCritical);
}

void FRateCodeMaint::ApplyFactorRule() {
    // Disabling keeps the typed text, so switching the conversion away and back brings the factor
    // back.
    ui->txtFactor->setEnabled(StoredOf(*ui->cmbRateValue3, Rules::ConversionEntries()) ==
                              Rules::FactorConversion);
}

void FRateCodeMaint::ApplyFlatFeeRule() {
    // The value is hidden, not cleared: onOk still checks it and EditedValues still reads it.
    const bool flatFee = ui->chkRateValue7->isChecked();
    ui->txtRateValue->setVisible(!flatFee);
    ui->lblValue->setVisible(!flatFee);
}

bool FRateCodeMaint::FillRateGroupCombo() {
    CTableRate rates;
    Lend(rates);
    // Shared exit for every failed read. It must be used before the combo is touched, because its
    // callers rely on the old entries still being there.
    const auto unread = [&rates] {
        MsgBox("Unable to load rate group list: " + rates.LastErrorMessage(), host::vbCritical);
        return false;
    };
    // -1 stands for "no group" and for a failed read; the reason tells them apart.
    const long stored = rates.GetRateGroupForRateCode(rateCode_);
    // A link to group 12 gives stored 12 and group 12. A code without a link gives -1 and no
    // message, so the unassigned group is used while `stored` stays -1. A failed read gives -1
    // with a message and ends here.
    if (stored < 0 && !rates.LastErrorMessage().empty()) return unread();
    const long group = stored >= 0 ? stored : rates.GetUnassignedRateGroup();
    if (group < 0) return unread();
    vb::Variant list;
    long count = 0;
    if (!rates.GetRateGroupList(0, list, count)) return unread();
    // Entries are collected here first and go into the combo only after the last read has
    // succeeded.
    std::vector<QString> entries;
    bool listed = false;
    for (long i = 1; i <= count; ++i) {
        // Parent 0 is the top level, so this list holds no nested groups; `listed` records whether
        // the code's own group is among them.
        const long number = vb::CLng(list.Array().At(1, i));
        entries.push_back(Q(Rules::GroupEntry(vb::CStr(list.Array().At(2, i)), number)));
        listed = listed || number == group;
    }
    // A code linked below the top level keeps its group: it gets an entry.
    std::string title;
    bool failed = false;
    if (!listed && group > 0 && FindGroupTitle(rates, 0, group, title, failed))
        entries.push_back(Q(Rules::GroupEntry(title, group)));
    // Has to be tested after the search: a missing title alone is no error, and the group then
    // simply gets no entry.
    if (failed) return unread();
    QComboBox& combo = *ui->cmbRateGroups;
    combo.clear();
    combo.setCurrentIndex(-1);
    for (const QString& entry : entries) combo.addItem(entry);
    // Keeps the raw link, -1 included, rather than the substitute group. That is how onOk knows
    // that a code without a link needs one written even if the user leaves the combo alone.
    storedGroup_ = stored;
    SelectGroup(group);
    // Takes what the combo really shows, not `group`. If group 7 has no entry, another one may be
    // showing; recording that one keeps onOk from moving the code out of 7 when the user chose
    // nothing.
    shownGroup_ = ChosenGroup(rates);
    return true;
}

// Without a matching entry the current selection stays as it is.
void FRateCodeMaint::SelectGroup(long group) {
    QComboBox& combo = *ui->cmbRateGroups;
    for (int i = 0; i < combo.count(); ++i) {
        // The entry text is the only place the group number is kept, so GroupEntry and
        // GroupOfEntry must agree on its format.
        if (Rules::GroupOfEntry(combo.itemText(i).toStdString()) == group) {
            combo.setCurrentIndex(i);
            return;
        }
    }
}

// Collects every out-of-range box instead of stopping at the first. The values are fit to save
// only if `outOfRange` is still empty afterwards.
RateCodeValues FRateCodeMaint::EditedValues(std::vector<Rules::OutOfRange>& outOfRange) const {
    RateCodeValues values;
    values.Description = S(ui->txtRateDescription);
    long index = 0;
    if (!Rules::RateIndexOf(S(ui->txtRateIndex), index))
        outOfRange.push_back({"Rate Index", S(ui->txtRateIndex)});
    values.RateIndex = index;
    const std::pair<QLineEdit*, double*> numbers[] = {
        {ui->txtRateValue, &values.RateValue},
        {ui->txtResourceValue, &values.ResourceValue},
        {ui->txtDiscountDollars, &values.DiscountDollars},
        {ui->txtDiscount, &values.Discount},
        {ui->txtDiscountIndex, &values.DiscountIndex}};
    // Runs parallel to `numbers`, so both need the same order: index 2 is txtDiscountDollars and
    // "Discount Dollars". A swapped name would blame the wrong box.
    const char* names[] = {"Value", "Resource Value", "Discount Dollars", "Discount",
                           "Discount Index"};
    for (std::size_t i = 0; i < std::size(numbers); ++i) {
        if (!Rules::NumberOf(S(numbers[i].first), *numbers[i].second))
            outOfRange.push_back({names[i], S(numbers[i].first)});
    }
    RateFlags& f = values.Flags;
    f[0] = Letter(*ui->chkRateValue1, "F");
    f[1] = Letter(*ui->chkRateValue2, "M");
    f[2] = StoredOf(*ui->cmbRateValue3, Rules::ConversionEntries());
    f[3] = Letter(*ui->chkRateValue4, "N");
    f[4] = StoredOf(*ui->cmbRateValue5, Rules::DecimalsEntries());
    f[5] = StoredOf(*ui->cmbRateValue6, Rules::SubtotalEntries());
    f[6] = Letter(*ui->chkRateValue7, "$");
    f[7] = Rules::ReportFlag(S(ui->txtRateValue8));
    f[8] = ui->lblRateValue9->text().toStdString();
    f[9] = Rules::ReportFlag(S(ui->txtRateValue10));
    // Unlike the other check boxes, which store "" when unticked, this one stores an explicit "N".
    f[10] = std::string(ui->chkRateValue11->isChecked() ? "Y" : "N");
    values.Factor = 0;
    if (f[2] == Rules::FactorConversion) {
        // The same cut that onOk applies to the box, so the number saved is the one the user sees.
        const std::string factor = Rules::CutFactorText(S(ui->txtFactor));
        if (!Rules::NumberOf(factor, values.Factor))
            outOfRange.push_back({"Conversion Factor", factor});
    }
    values.Comments = S(ui->txtComments);
    values.DetailDescription = S(ui->txtDetailDescription);
    values.CurrencySymbol = S(ui->txtCurrencySymbol);
    values.EffectiveDate = effectiveDate_;
    values.TerminationDate = terminationDate_;
    return values;
}

// `rates` is needed only when the combo has no current entry and the unassigned group has to be
// looked up.
long FRateCodeMaint::ChosenGroup(CTableRate& rates) const {
    return ui->cmbRateGroups->currentIndex() >= 0
               ? Rules::GroupOfEntry(ui->cmbRateGroups->currentText().toStdString())
               : rates.GetUnassignedRateGroup();
}

// Checks everything before the first write. Only success, or a window without a code, hides the
// form; every other return leaves it open with the input intact.
void FRateCodeMaint::onOk() {
    CTableRate rates;
    Lend(rates);
    if (rateTable_.empty() && rateCode_.empty()) {
        // Nothing was read, so there is nothing to save into.
        MsgBox("No rate code could be read: nothing was saved.", host::vbExclamation);
        UserCancel(true);
        hide();
        return;
    }
    // A slip in a number is refused: read as 0 it would replace the stored value.
    std::vector<MNumberBoxes::Field> typed{{ui->txtRateValue, "Rate Value"},
                                           {ui->txtRateIndex, "Rate Index"}};
    // The factor is checked only while it applies; text left in the disabled box must not block
    // OK.
    if (StoredOf(*ui->cmbRateValue3, Rules::ConversionEntries()) == Rules::FactorConversion)
        typed.push_back({ui->txtFactor, "Conversion Factor"});
    typed.insert(typed.end(), {{ui->txtResourceValue, "Resource Value"},
                               {ui->txtDiscountDollars, "Discount Dollars"},
                               {ui->txtDiscount, "Discount"},
                               {ui->txtDiscountIndex, "Discount Index"}});
    if (!MNumberBoxes::CheckNumbers(typed)) return;
    if (StoredOf(*ui->cmbRateValue3, Rules::ConversionEntries()) == Rules::FactorConversion) {
        const std::string factor = Rules::CutFactorText(S(ui->txtFactor));
        // Shows the shortened factor in the box before saving, and leaves the box alone when
        // nothing was cut.
        if (factor != S(ui->txtFactor)) ui->txtFactor->setText(Q(factor));
    }
    std::vector<Rules::OutOfRange> outOfRange;
    const RateCodeValues values = EditedValues(outOfRange);
    if (!outOfRange.empty()) {
        // Names only the first bad box; with several, the next one is reported at the next OK.
        MsgBox(outOfRange.front().Message(), host::vbExclamation);
        return;
    }
    // With stored 3, shown 3 and chosen 3 no link is written; choosing 5 writes it. With no stored
    // link (-1) it is written even if the choice equals the group shown.
    const long group = ChosenGroup(rates);

    // The values go first, and the link only after they have been saved. If the link then fails,
    // the values are already written and the window stays open.
    if (!rates.UpdateRateCodeChanges(rateTable_, rateCode_, read_, values)) {
        MsgBox("Unable to update Rate table: " + rates.LastErrorMessage(), host::vbCritical);
        return;
    }
    // The link is written when the user chose another group, or when the code has none.
    if ((group != shownGroup_ || storedGroup_ < 0) &&
        !rates.AddRateCodeToRateGroup(rateCode_, group)) {
        MsgBox("Unable to add rate code to rate group: " + rates.LastErrorMessage(),
               host::vbCritical);
        return;
    }
    UserCancel(false);
    hide();
}

void FRateCodeMaint::onAddRateGroup() {
    CFInputBox box;
    box.Title("Add New Rate Group");
    box.Prompt("Enter new rate group to add:");
    box.MaxValueLength(32);
    box.ShowForm(1);
    if (box.UserCancel()) return;
    const std::string title = box.Value();
    if (title.empty()) return;
    CTableRate rates;
    Lend(rates);
    long group = 0;
    // Creates the group under parent 0, so it is in the top-level list that the refill reads. The
    // typed text is passed twice, and `group` receives the new number used to select it.
    if (!rates.AddRateGroup(0, title, title, group, 0)) {
        MsgBox("Unable to add new rate group: " + rates.LastErrorMessage(), host::vbCritical);
        return;
    }
    // The refill sets shownGroup_ from the stored link, and the new group is selected only
    // afterwards. It therefore counts as a user choice, and onOk writes the link; until then the
    // code stays in its old group.
    if (FillRateGroupCombo()) SelectGroup(group);
}

void FRateCodeMaint::onRateShifts() {
    CFRateShiftMaint shifts;
    shifts.AdoConnectionRef(AdoConnectionRef());
    shifts.ConfigSettingsRef(ConfigSettingsRef());
    // The shift window opens only if its list could be read.
    if (shifts.RefreshShiftList(rateTable_, rateCode_)) shifts.ShowForm(1);
}

void FRateCodeMaint::onRemoveRateShifts() {
    if (rateTable_.empty() && rateCode_.empty()) return;
    const std::string code = vb::Trim(rateCode_);
    const std::string table = vb::Trim(rateTable_);
    // "No" is the default button, so pressing Enter by habit removes nothing.
    if (MsgBox("Do you want to remove all shifts for rate code '" + code + "' in rate table '" +
                   table + "'?",
               host::vbYesNo | host::vbQuestion | host::vbDefaultButton2,
               "Remove Rate Shifts") != host::vbYes)
        return;
    CTableRate rates;
    Lend(rates);
    // Uses the exact key, not the trimmed names from the question. The removal runs now, and
    // Cancel in this window does not take it back.
    if (rates.RemoveAllRateShiftsFromRateCode(rateTable_, rateCode_)) {
        MsgBox("All rate shifts removed for rate code '" + code + "' in rate table '" + table + "'",
               host::vbInformation);
    } else {
        MsgBox("Unable to remove all rate shifts: " + rates.LastErrorMessage(), host::vbCritical);
    }
}

// The tree window may have renamed, moved or removed groups, so the combo is read again however
// that window was closed.
void FRateCodeMaint::onRateGroups() {
    CFRateGroupMaint tree;
    tree.AdoConnectionRef(AdoConnectionRef());
    tree.ConfigSettingsRef(ConfigSettingsRef());
    tree.ShowForm(1);
    // The combo shows the group stored for the code, not an unsaved choice.
    FillRateGroupCombo();
}

}  // namespace tavo

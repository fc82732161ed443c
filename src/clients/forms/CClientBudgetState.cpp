/*
 * Keeps one client budget as two columns of text boxes and turns the window's actions into reads
 * and writes through short-lived CTableClient objects. LoadDetail fills the boxes and keeps a
 * second copy of what it read. The edit tools then change boxes through SetBox, which keeps the
 * changed flags right, and Save passes the read and the present numbers on together. Save is
 * refused until LoadDetail has succeeded, and again after ForgetShown. Saving and adding budgets
 * run their rows inside InOneTransaction, and failed reads and writes end in Fail, which stores
 * the text callers fetch with LastErrorMessage.
 */
#include "clients/forms/CClientBudgetState.h"

#include <exception>
#include <utility>

#include "ado/Connection.h"
#include "ado/Transaction.h"
#include "clients/CTableClient.h"
#include "host/Host.h"
#include "platform/CConfigSettings.h"
#include "platform/CLockWaitInAll.h"
#include "platform/MAdoHelper.h"
#include "vb/Currency.h"
#include "vb/Information.h"
#include "vb/Regional.h"
#include "vb/RuntimeError.h"
#include "vb/Strings.h"
#include "vb/Variant.h"

namespace tavo {

namespace {

const char* const LineBreaks = "\r\n\r\n";

/// "0.00" with the user's decimal separator.
std::string ZeroText() {
    // Follows the regional setting, so a user with a decimal comma sees "0,00".
    return std::string("0") + vb::Regional().decimalSeparator + "00";
}

/// The Currency value of a box; false for a text that is no number or lies
/// beyond the Currency range.
bool CurrencyOf(const std::string& text, vb::Currency& value) {
    // Two checks are needed: a text such as "1E+20" is numeric but too large for Currency, so CCur
    // raises an error that is turned into false. In both cases `value` is left as it was.
    if (!vb::IsNumericText(text)) return false;
    try {
        value = vb::CCur(vb::Variant(text));
        return true;
    } catch (const vb::RuntimeError&) {
        return false;
    }
}

/// The Double value of a box; 0 for a text that is no number.
double NumberOf(const std::string& text) {
    // Save relies on the 0 here: an empty or unreadable box is written as zero instead of stopping
    // the save.
    return vb::IsNumericText(text) ? vb::CDbl(vb::Variant(text)) : 0.0;
}

std::string CurrencyText(vb::Currency value) {
    return vb::CStr(vb::Variant(value));
}

}  // namespace

CClientBudgetState::CClientBudgetState() {
    // These zeros are only for display. detailRead_ is still false, so Save refuses them until a
    // budget has been read.
    for (auto& column : boxes_) column.fill(ZeroText());
}

CClientBudgetState::~CClientBudgetState() = default;

void CClientBudgetState::References(std::shared_ptr<ado::Connection> connection,
                                    std::shared_ptr<CConfigSettings> settings) {
    connection_ = std::move(connection);
    settings_ = std::move(settings);
}

void CClientBudgetState::Account(std::string accountCode, std::string accountTitle) {
    accountCode_ = std::move(accountCode);
    accountTitle_ = std::move(accountTitle);
}

std::string CClientBudgetState::AccountCaption() const {
    return vb::Trim(accountCode_) + " - " + vb::Trim(accountTitle_);
}

int CClientBudgetState::Periods() const {
    // Without settings the answer is 12. Because the setting is read again at each call, methods
    // that loop take the result into a local first, so that the bound can't change halfway.
    return settings_ && settings_->Use13Periods() ? 13 : 12;
}

long CClientBudgetState::CurrentYear() {
    return vb::Year(host::Today());
}

// The table object gets the settings as a raw pointer while this state keeps the shared ownership,
// so it must not outlive the state. Callers hold it in a local and take its error text before it
// goes.
std::unique_ptr<CTableClient> CClientBudgetState::NewClients() const {
    auto clients = std::make_unique<CTableClient>();
    clients->SetAdoConnectionRef(connection_);
    clients->SetConfigSettingsRef(settings_.get());
    return clients;
}

// Returns false so that a failing method can store its text and leave in one statement.
bool CClientBudgetState::Fail(const std::string& prefix, const std::string& reason) {
    lastErrorMessage_ = prefix + reason;
    return false;
}

bool CClientBudgetState::Fail(const std::string& prefix, const CLockWaitInAll& lockWait,
                              const std::string& reason, const char* outcome) {
    // With the outcome "the budget was not saved. Save it again" the ending reads "the budget was
    // not saved. Save it again when that program has finished." An outcome therefore has to end in
    // an instruction without a full stop.
    const std::string untilThen = std::string(outcome) + " when that program has finished.";
    return Fail(prefix, lockWait.Reason(reason, untilThen));
}

bool CClientBudgetState::ListYears(std::vector<std::string>& years, std::string& error) const {
    vb::Variant list;
    long count = 0;
    years.clear();
    auto clients = NewClients();
    if (!clients->GetClientBudgetYearList(accountCode_, list, count)) {
        error = clients->LastErrorMessage();
        return false;
    }
    for (long i = 1; i <= count; ++i) years.push_back(vb::CStr(list.Array().At(i)));
    return true;
}

bool CClientBudgetState::ListNodes(std::vector<Node>& nodes, std::string& error) const {
    // The top node is put in before the query, so the list holds it even when the rate codes can't
    // be read.
    nodes = {{TopKey, TopText}};
    vb::Variant list;
    long count = 0;
    auto clients = NewClients();
    if (!clients->GetClientBudgetRateList(accountCode_, list, count)) {
        error = clients->LastErrorMessage();
        return false;
    }
    for (long r = 1; r <= count; ++r) {
        const std::string code = vb::CStr(list.Array().At(1, r));
        // The whole-account budget is already present as the top node; without this skip it would
        // be listed twice.
        if (vb::Trim(code) == "*TOTAL*") continue;
        // The key keeps the code untrimmed so that RateCodeOfKey gives back exactly what is
        // stored, while the text is trimmed for display. A code "AB " gets the key "R#AB " and a
        // text starting "AB - ".
        nodes.push_back(
            {"R#" + code, vb::Trim(code) + " - " + vb::Trim(vb::CStr(list.Array().At(2, r)))});
    }
    return true;
}

bool CClientBudgetState::ReadBudgetList(std::vector<std::string>& years, std::vector<Node>& nodes) {
    const CLockWaitInAll lockWait(connection_);
    std::string error;
    // When the years fail, the nodes are not read at all and `nodes` keeps its former content.
    if (!ListYears(years, error) || !ListNodes(nodes, error))
        return Fail("Unable to load budget list: ", lockWait, error,
                    "the budgets could not be read. Try again");
    return true;
}

std::string CClientBudgetState::RateCodeOfKey(const std::string& key) {
    // "R#AB" gives "AB"; a key of two characters or fewer gives an empty code instead of an error
    // from substr.
    return key.size() > 2 ? key.substr(2) : std::string();
}

long CClientBudgetState::YearOfText(const std::string& yearText) {
    if (vb::IsNumericText(yearText)) {
        try {
            // A numeric text too large for a Long raises an error here, which is swallowed so that
            // the current year is used, as for a text that is no number.
            return vb::CLng(vb::Variant(yearText));
        } catch (const vb::RuntimeError&) {
        }
    }
    return CurrentYear();
}

bool CClientBudgetState::LoadDetail(const std::string& yearText, const std::string& nodeKey) {
    // Created before Periods reads the settings, so that a wait during that read counts towards
    // the same single wait as the budget query.
    const CLockWaitInAll lockWait(connection_);
    const int periods = Periods();
    const long year = YearOfText(yearText);
    const std::string rateCode = RateCodeOfKey(nodeKey);
    vb::Variant list;
    long count = 0;
    auto clients = NewClients();
    // A budget that cannot be read changes nothing: the boxes keep the
    // budget they show, which stays the one a save writes.
    if (!clients->GetClientBudgetYearDetails(accountCode_, year, rateCode, list, count))
        return Fail("Unable to retrieve budget details: ", lockWait, clients->LastErrorMessage(),
                    "the budget could not be read. Try again");
    // Filled as a copy and assigned at the end, so an error raised while converting a row leaves
    // the shown budget whole. With 12 periods, box 13 is not reset and keeps its text.
    auto boxes = boxes_;
    for (auto& column : boxes)
        for (int i = 0; i <= periods; ++i) column[static_cast<std::size_t>(i)] = ZeroText();
    for (long r = 1; r <= count; ++r) {
        const vb::VariantArray& rows = list.Array();
        const std::string periodText = vb::CStr(rows.At(1, r));
        if (!vb::IsNumericText(periodText)) continue;
        const double period = vb::CDbl(vb::Variant(periodText));
        // Rows outside the shown periods are passed over, such as period 13 when 12 are in use.
        // The check also keeps the index below within the array.
        if (period < 0 || period > periods) continue;
        const auto index = static_cast<std::size_t>(period);
        boxes[Amount][index] = vb::CStr(rows.At(2, r));
        boxes[Units][index] = vb::CStr(rows.At(4, r));
    }
    boxes_ = boxes;
    // read_ must equal the boxes at this point, since Save compares against it to find what the
    // user altered.
    read_ = boxes_;
    changed_ = {false, false};
    detailRead_ = true;
    shownYear_ = year;
    shownRateCode_ = rateCode;
    return true;
}

// The shown year and rate code keep their old values, so code that compares with them must test
// detailRead_ first, as both remove methods do.
void CClientBudgetState::ForgetShown() {
    for (auto& column : boxes_) column.fill(std::string());
    read_ = boxes_;
    changed_ = {false, false};
    detailRead_ = false;
}

// The index isn't checked; callers must stay within 0 to BoxCount - 1.
const std::string& CClientBudgetState::Box(Column column, int index) const {
    return boxes_[column][static_cast<std::size_t>(index)];
}

void CClientBudgetState::SetBox(Column column, int index, const std::string& text) {
    std::string& box = boxes_[column][static_cast<std::size_t>(index)];
    // Compares text, not value: "0" over "0.00" counts as a change. Typing the old text back
    // doesn't clear the flag; only a load, a save or ForgetShown does.
    if (box == text) return;
    box = text;
    changed_[column] = true;
}

std::string CClientBudgetState::SaveQuestion() const {
    std::string names;
    if (changed_[Amount]) names = "Budget Amounts";
    // With both flags set the names become "Budget Amounts and Budget Units"; with only the
    // second, "Budget Units".
    if (changed_[Units]) names += names.empty() ? "Budget Units" : " and Budget Units";
    if (names.empty()) return names;
    return names + " have changed." + LineBreaks + " Do you want to save the changes?";
}

bool CClientBudgetState::MatchesTotal(Column column) const {
    vb::Currency total;
    if (!CurrencyOf(Box(column, 0), total)) return true;
    vb::Currency sum;
    const int periods = Periods();
    for (int i = 1; i <= periods; ++i) {
        vb::Currency value;
        // Boxes without a usable number add nothing. A sum that overflows can't equal a valid
        // total, so it counts as a mismatch. Twelve periods of 8.3333 give 99.9996, which doesn't
        // match a total of 100.
        if (CurrencyOf(Box(column, i), value) &&
            __builtin_add_overflow(sum.scaled, value.scaled, &sum.scaled))
            return false;
    }
    return sum == total;
}

std::string CClientBudgetState::MismatchQuestion(Column column) {
    return std::string(column == Amount
                           ? "The budget amounts entered for the periods do not add up to the "
                             "total budget amount entered."
                           : "The budget units entered for the periods do not add up to the "
                             "total budget units entered.") +
           LineBreaks + "Okay to save anyway?";
}

void CClientBudgetState::ZeroNonNumericBoxes() {
    // Covers all 14 boxes, whatever the number of periods. Going through SetBox means that a
    // replaced text also marks its column as changed.
    for (Column column : {Amount, Units})
        for (int i = 0; i < BoxCount; ++i)
            if (!vb::IsNumericText(Box(column, i))) SetBox(column, i, "0");
}

// `rows` must fill `error` itself before it returns false; only raised errors are described here.
// Both callers let their lambda write to the same string they pass in.
template <class Rows>
bool CClientBudgetState::InOneTransaction(Rows&& rows, std::string& error) {
    if (!connection_) {
        error = "The ADO Connection reference has not been set.";
        return false;
    }
    try {
        ado::Transaction transaction(*connection_);
        // Leaving without the commit drops the rows written so far, which is what makes a save or
        // an added budget all or nothing.
        if (!rows()) return false;
        transaction.commit();
        return true;
    } catch (const std::exception& e) {
        // BuildErrorMessage takes a RuntimeError, so any other exception is wrapped in one that
        // carries its text.
        const auto* runtime = dynamic_cast<const vb::RuntimeError*>(&e);
        const vb::RuntimeError other(vb::ErrInvalidProcedureCall, e.what());
        error = MAdoHelper::BuildErrorMessage(runtime ? runtime : &other, &connection_->Errors());
        return false;
    }
}

bool CClientBudgetState::Save() {
    // Boxes of no budget read (none read yet, or the one shown removed)
    // would replace values nobody saw.
    if (!detailRead_)
        return Fail("Unable to update Client table: ",
                    "The budget shown could not be read, so it is not saved.");
    const CLockWaitInAll lockWait(connection_);
    const int periods = Periods();
    auto clients = NewClients();
    std::string error;
    const bool saved = InOneTransaction(
        [&] {
            // Checked inside the transaction, before the first row, so that no budget rows are
            // written for a client that has been removed.
            if (!clients->RequireClient(accountCode_)) {
                error = clients->LastErrorMessage();
                return false;
            }
            // Period 0 is the yearly total, so 12 periods make 13 calls. Year and rate code are
            // those of the budget loaded, not of whatever is selected in the window by now.
            for (int period = 0; period <= periods; ++period) {
                const auto index = static_cast<std::size_t>(period);
                if (!clients->UpdateClientBudgetChanges(
                        accountCode_, shownYear_, period, shownRateCode_,
                        NumberOf(read_[Amount][index]), NumberOf(read_[Units][index]),
                        NumberOf(Box(Amount, period)), NumberOf(Box(Units, period)))) {
                    error = clients->LastErrorMessage();
                    return false;
                }
            }
            return true;
        },
        error);
    if (!saved)
        return Fail("Unable to update Client table: ", lockWait, error,
                    "the budget was not saved. Save it again");
    // Done only after the commit: a failed save keeps the old read values and flags, so a second
    // attempt finds the same differences.
    read_ = boxes_;
    changed_ = {false, false};
    return true;
}

std::string CClientBudgetState::DivideRefusal(Column column) const {
    const std::string& text = Box(column, 0);
    vb::Currency total;
    // Uses the same conversion as Divide, so an empty answer here means that Divide will not turn
    // back.
    if (CurrencyOf(text, total)) return std::string();
    return column == Amount ? "The total budget amount '" + text + "' is not numeric."
                            : "The total budget units value '" + text + "' is not numeric.";
}

std::string CClientBudgetState::DivideTitle(Column column) {
    return column == Amount ? "Divide Total Budget Amount" : "Divide Budget Units";
}

std::string CClientBudgetState::DivideQuestion(Column column) const {
    return std::string(column == Amount ? "Do you want to divide the total budget amount into "
                                        : "Do you want to divide the total budget units into ") +
           std::to_string(Periods()) + " equal amounts?";
}

void CClientBudgetState::Divide(Column column) {
    vb::Currency total;
    if (!CurrencyOf(Box(column, 0), total)) return;
    const int periods = Periods();
    // For 100 over 12 periods the share is 8.3333. Eleven shares make 91.6663, and the last period
    // gets 8.3337, so the sum is exactly 100. The rest is taken from the scaled integers, which
    // keeps floating-point error out of it.
    const vb::Currency share = vb::Currency::FromDouble(total.ToDouble() / periods);
    for (int i = 1; i < periods; ++i) SetBox(column, i, CurrencyText(share));
    SetBox(column, periods,
           CurrencyText(vb::Currency{total.scaled - share.scaled * (periods - 1)}));
}

void CClientBudgetState::Sum(Column column) {
    const int periods = Periods();
    vb::Currency sum;
    for (int i = 1; i <= periods; ++i) {
        vb::Currency value;
        // On overflow the method leaves before SetBox, so neither the total nor its changed flag
        // is touched.
        if (CurrencyOf(Box(column, i), value) &&
            __builtin_add_overflow(sum.scaled, value.scaled, &sum.scaled))
            return;
    }
    SetBox(column, 0, CurrencyText(sum));
}

void CClientBudgetState::ResetPeriods(Column column) {
    // Runs to the last box even when 12 periods are shown, so box 13 is reset too.
    for (int i = 1; i < BoxCount; ++i) SetBox(column, i, "0");
}

bool CClientBudgetState::YearToAdd(const std::string& typed, const std::vector<std::string>& years,
                                   long& year) {
    if (!vb::IsNumericText(typed)) return false;
    try {
        // CLng rounds, so "2024.4" asks for 2024 and is turned down when the list holds 2024. The
        // comparison below is by value, not by spelling.
        year = vb::CLng(vb::Variant(typed));
    } catch (const vb::RuntimeError&) {
        return false;
    }
    for (const std::string& listed : years)
        if (vb::IsNumericText(listed) && vb::CDbl(vb::Variant(listed)) == year) return false;
    return true;
}

// Expects the caller to have created the lock wait already, since Periods reads the settings here.
// It doesn't call Fail; the caller adds the prefix to `error`.
bool CClientBudgetState::AddZeroBudget(const std::string& rateCode, long year, std::string& error) {
    const int periods = Periods();
    auto clients = NewClients();
    return InOneTransaction(
        [&] {
            for (int period = 0; period <= periods; ++period) {
                if (!clients->AddClientBudget(0, accountCode_, rateCode, year, period, {}, {}, {},
                                              {})) {
                    error = clients->LastErrorMessage();
                    return false;
                }
            }
            return true;
        },
        error);
}

bool CClientBudgetState::AddYear(long year) {
    const CLockWaitInAll lockWait(connection_);
    std::string error;
    // The empty rate code stands for the whole-account budget.
    if (!AddZeroBudget("", year, error))
        return Fail("Unable to update Client budget table: ", lockWait, error,
                    "the budget year was not added. Add it again");
    return true;
}

std::vector<std::string> CClientBudgetState::AddRateBudgets(
    const std::vector<std::string>& rateCodes, long year) {
    // One lock wait serves the whole list, so a long list doesn't wait anew for each code.
    const CLockWaitInAll lockWait(connection_);
    std::vector<std::string> failures;
    for (const std::string& code : rateCodes) {
        std::string error;
        if (AddZeroBudget(code, year, error)) continue;
        // Called for its text alone: lastErrorMessage_ is overwritten by the next failure, so each
        // text is copied into the list at once.
        Fail("Unable to update Client budget table: ", lockWait, error,
             "the rate code budget was not added. Add it again");
        failures.push_back(lastErrorMessage_);
    }
    // The first code is remembered even when adding it failed; an empty list leaves the remembered
    // key alone.
    if (!rateCodes.empty()) rememberedKey_ = "R#" + rateCodes.front();
    return failures;
}

bool CClientBudgetState::CanRemoveRateBudget(const std::string& nodeKey) {
    return !nodeKey.empty() && nodeKey != TopKey;
}

bool CClientBudgetState::RemoveRateBudget(const std::string& nodeKey) {
    // Emptied first so that a refused node returns false without an older failure's text, which
    // lets the caller tell a refusal from an error.
    lastErrorMessage_.clear();
    if (!CanRemoveRateBudget(nodeKey)) return false;
    const CLockWaitInAll lockWait(connection_);
    auto clients = NewClients();
    if (!clients->RemoveClientBudgetRate(accountCode_, RateCodeOfKey(nodeKey)))
        return Fail("Unable to remove rate budget: ", lockWait, clients->LastErrorMessage(),
                    "the rate code budget was not removed. Remove it again");
    // Without this, a later Save could write the removed budget back from the boxes still on
    // screen.
    if (detailRead_ && RateCodeOfKey(nodeKey) == shownRateCode_) ForgetShown();
    return true;
}

bool CClientBudgetState::RemoveYear(long year) {
    const CLockWaitInAll lockWait(connection_);
    auto clients = NewClients();
    if (!clients->RemoveClientBudgetYear(accountCode_, year))
        return Fail("Unable to remove budget information: ", lockWait, clients->LastErrorMessage(),
                    "the budgets of the year were not removed. Remove them again");
    // The year's budgets are gone for every rate code, so the year alone decides whether the shown
    // one is dropped.
    if (detailRead_ && year == shownYear_) ForgetShown();
    return true;
}

}  // namespace tavo

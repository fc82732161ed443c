/*
 * Stores, reads and deletes client budget rows, each addressed by account code, year, period and
 * rate code, where period 0 holds the yearly total. Every rate code passed in goes through one
 * normalising helper before it reaches SQL, so writers, readers and removals agree on the row for
 * the whole-account budget. Single-row writes check their arguments, look the row up, then update
 * it or insert it through `AddClientBudget`. Dividing a yearly total reads all it needs first,
 * computes the period values in memory, and then writes them in two batches under one transaction.
 * The SQL runs inside `Guarded`, and the writes take their result from `Tested`.
 */
#include "clients/CTableClient.h"

#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "ado/Command.h"
#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Recordset.h"
#include "ado/Transaction.h"
#include "platform/AccountingYears.h"
#include "platform/CChangedColumns.h"
#include "platform/CConfigSettings.h"
#include "platform/MAdoHelper.h"
#include "utilities/MMath.h"
#include "vb/RuntimeError.h"
#include "vb/Strings.h"

namespace tavo {

namespace {

constexpr const char* kTotal = "*TOTAL*";

// A blank rate code or "TOTAL" in any case between blanks stands for the
// whole-account budget; any other code is used as passed.
std::string BudgetRateCode(const std::string& RateCode) {
    // The trimmed capitals serve only the comparison. " total " gives "*TOTAL*", while " r1 " is
    // returned with its blanks and its case. "*TOTAL*" maps to itself, so a code may pass through
    // here more than once, as it does when `UpdateClientBudget` inserts through `AddClientBudget`.
    const std::string trimmed = vb::UCase(vb::Trim(RateCode));
    return trimmed.empty() || trimmed == "TOTAL" ? kTotal : RateCode;
}

// The exact decimal text of a Currency value ("." point, no trailing zeros).
std::string CurrencyText(vb::Currency value) {
    const bool negative = value.scaled < 0;
    // The magnitude is formed by unsigned subtraction because negating the lowest 64-bit value as
    // a signed number would overflow.
    const uint64_t magnitude =
        negative ? 0 - static_cast<uint64_t>(value.scaled) : static_cast<uint64_t>(value.scaled);
    std::string text = std::to_string(magnitude / vb::Currency::Scale);
    std::string fraction = std::to_string(magnitude % vb::Currency::Scale);
    // The remainder loses its leading zeros as a number, so they are put back before the trailing
    // ones are cut: scaled 50 leaves "50", becomes "0050", then "005", and the text is "0.005".
    // Without the padding it would read "0.5". Scaled -12500 gives "-1.25", and a whole amount
    // gets no point at all.
    fraction.insert(0, 4 - fraction.size(), '0');
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) text += "." + fraction;
    return negative ? "-" + text : text;
}

// Whether a budget value fits its columns (the Currency range, which
// NUMERIC(19,4) holds).
bool FitsBudgetColumn(double value) {
    try {
        // Called only for the range error it raises; the converted value is dropped.
        vb::Currency::FromDouble(value);
        return true;
    } catch (const vb::RuntimeError&) {
        return false;
    }
}

// Applied to budgeted units only. Budget amounts and both actual values may be stored negative.
vb::Currency NonNegative(vb::Currency value) {
    return value.scaled < 0 ? vb::Currency{} : value;
}

}  // namespace

// Shared entry checks of the budget writers, in a fixed order: references, account code, year.
// Only the first failure is reported. `blankText` is a parameter because the callers word the
// blank-account message differently ("AccountCode" or "Account Code"). Both year limits are
// themselves accepted.
bool CTableClient::BudgetChecks(const std::string& AccountCode, const char* blankText,
                                long BudgetYear) {
    if (!CheckReferences()) return false;
    if (IsBlank(AccountCode)) return Refuse(blankText);
    if (BudgetYear < FirstAccountingYear || BudgetYear > LastAccountingYear)
        return Refuse("The budget year must be in the range " +
                      std::to_string(FirstAccountingYear) + " - " +
                      std::to_string(LastAccountingYear));
    return true;
}

bool CTableClient::AddClientBudget(long LoadTrackingUID, const std::string& AccountCode,
                                   const std::string& RateCode, long BudgetYear, long BudgetPeriod,
                                   vb::Currency BudgetAmt, vb::Currency BudgetUnits,
                                   vb::Currency ActualAmt, vb::Currency ActualUnits) {
    if (!BudgetChecks(AccountCode, "AccountCode cannot be blank.", BudgetYear)) return false;
    // The four values go into the statement as unquoted decimal text from `CurrencyText`, which
    // writes a "." whatever the regional settings, so a decimal comma can never split one value
    // into two. The period is written as passed, without a range check.
    return Guarded([&] {
        Execute("INSERT INTO " + Table(BudgetTable) +
                " (LoadTrackingUID, AccountCode, RateCode, Year, Period, BudgetAmt, BudgetUnits, "
                "ActualAmt, ActualUnits) VALUES (" +
                std::to_string(LoadTrackingUID) + ", " + Literal(AccountCode) + ", " +
                Literal(BudgetRateCode(RateCode)) + ", " + std::to_string(BudgetYear) + ", " +
                std::to_string(BudgetPeriod) + ", " + CurrencyText(BudgetAmt) + ", " +
                CurrencyText(NonNegative(BudgetUnits)) + ", " + CurrencyText(ActualAmt) + ", " +
                CurrencyText(ActualUnits) + ")");
        return Tested();
    });
}

// Must run before the doubles are converted or written. The amount is tested first, so when both
// values are too large the message names BudgetAmt.
bool CTableClient::BudgetValuesFit(double BudgetAmt, double BudgetUnits) {
    for (const auto& [column, value] : {std::pair<const char*, double>{"BudgetAmt", BudgetAmt},
                                        std::pair<const char*, double>{"BudgetUnits", BudgetUnits}})
        if (!FitsBudgetColumn(value))
            return Refuse("The value " + MMath::NumberToInvariantText(value) +
                          " is too large for the field " + column + " of the table " +
                          Table(BudgetTable) + ".");
    return true;
}

bool CTableClient::FindBudgetRow(const std::string& AccountCode, long BudgetYear, long BudgetPeriod,
                                 const std::string& RateCode, std::string& key, bool& exists) {
    return Guarded([&] {
        // The condition is handed back as well as used here, so that the caller's UPDATE addresses
        // exactly the row that was looked up. The result of the function only says whether the
        // lookup worked: a row that is not stored gives True with `exists` false.
        key = "AccountCode=" + Literal(AccountCode) + " AND Year=" + std::to_string(BudgetYear) +
              " AND Period=" + std::to_string(BudgetPeriod) +
              " AND RateCode=" + Literal(BudgetRateCode(RateCode));
        auto rs = Query("SELECT * FROM " + Table(BudgetTable) + " WHERE " + key);
        exists = rs && !rs->Eof();
        return true;
    });
}

bool CTableClient::UpdateClientBudget(const std::string& AccountCode, long BudgetYear,
                                      long BudgetPeriod, const std::string& RateCode,
                                      double BudgetAmt, double BudgetUnits) {
    if (!BudgetChecks(AccountCode, "Account Code cannot be blank.", BudgetYear)) return false;
    // `Currency::FromDouble` below is called outside `Guarded`, so a value out of range has to be
    // refused here; otherwise its error would leave the member as an exception.
    if (!BudgetValuesFit(BudgetAmt, BudgetUnits)) return false;
    const std::string rate = BudgetRateCode(RateCode);
    std::string key;
    bool exists = false;
    if (!FindBudgetRow(AccountCode, BudgetYear, BudgetPeriod, RateCode, key, exists)) return false;
    // A new row starts with load 0 and zero actual values. Negative units need no handling on this
    // path because `AddClientBudget` raises them to 0 itself, whereas the UPDATE below has to do
    // it in its own text.
    if (!exists)
        return AddClientBudget(
            0, AccountCode, rate, BudgetYear, BudgetPeriod, vb::Currency::FromDouble(BudgetAmt),
            vb::Currency::FromDouble(BudgetUnits), vb::Currency{}, vb::Currency{});
    return Guarded([&] {
        Execute("UPDATE " + Table(BudgetTable) +
                " SET BudgetAmt=" + MMath::NumberToInvariantText(BudgetAmt) + ", BudgetUnits=" +
                MMath::NumberToInvariantText(BudgetUnits < 0 ? 0 : BudgetUnits) + " WHERE " + key);
        return Tested();
    });
}

bool CTableClient::UpdateClientBudgetChanges(const std::string& AccountCode, long BudgetYear,
                                             long BudgetPeriod, const std::string& RateCode,
                                             double ReadAmt, double ReadUnits, double BudgetAmt,
                                             double BudgetUnits) {
    if (!BudgetChecks(AccountCode, "Account Code cannot be blank.", BudgetYear)) return false;
    if (!BudgetValuesFit(BudgetAmt, BudgetUnits)) return false;
    std::string key;
    bool exists = false;
    if (!FindBudgetRow(AccountCode, BudgetYear, BudgetPeriod, RateCode, key, exists)) return false;
    // `UpdateClientBudget` repeats the checks and the lookup, so it chooses between update and
    // insert from the table's state at that moment. It writes both values, as there is no stored
    // row whose other value could be kept.
    if (!exists)
        return UpdateClientBudget(AccountCode, BudgetYear, BudgetPeriod, RateCode, BudgetAmt,
                                  BudgetUnits);
    const auto number = [](double value) { return MMath::NumberToInvariantText(value); };
    // Units are raised to 0 on both sides of the comparison, so that it works on what would be
    // stored. With 0 read and -5 entered both texts are those of 0, and the column counts as
    // unchanged.
    const auto units = [](double value) {
        return MMath::NumberToInvariantText(value < 0 ? 0 : value);
    };
    return Guarded([&] {
        CChangedColumns changes;
        changes.Compare("BudgetAmt", number(ReadAmt), number(BudgetAmt));
        changes.Compare("BudgetUnits", units(ReadUnits), units(BudgetUnits));
        // Nothing differs, so no statement is sent and the call still succeeds.
        if (changes.Empty()) return true;
        changes.Write(*conn_, Table(BudgetTable), key);
        return Tested();
    });
}

bool CTableClient::DivideClientTotalBudgetAmounts(long YearToUpdate, long& BudgetsUpdatedCount) {
    return DivideTotals(YearToUpdate, BudgetsUpdatedCount, "BudgetAmt", "BudgetUnits");
}

bool CTableClient::DivideClientTotalBudgetUnits(long YearToUpdate, long& ClientsUpdatedCount) {
    return DivideTotals(YearToUpdate, ClientsUpdatedCount, "BudgetUnits", "BudgetAmt");
}

// `measure` is the column that is divided and `other` the one set to 0 in inserted rows. Both are
// joined into the SQL as column names without quoting, so they must stay fixed names such as the
// two callers pass.
bool CTableClient::DivideTotals(long YearToUpdate, long& Count, const char* measure,
                                const char* other) {
    Count = 0;
    if (!CheckConnection()) return false;
    struct Total {
        std::string account, rate;
        vb::Currency amount;
    };
    return Guarded([&] {
        // The configuration object decides the number of periods, so this member needs it although
        // `CheckConnection` above asks only for the connection.
        if (!settings_) throw vb::RuntimeError(vb::ErrObjectRequired, "Object required");
        const long periods = settings_->Use13Periods() ? 13 : 12;
        const std::string year = std::to_string(YearToUpdate);

        // Every yearly total of the year, and which of their period rows exist,
        // are read before anything is written.
        std::vector<Total> totals;
        auto rs = Query(std::string("SELECT AccountCode, RateCode, Period, ") + measure + " FROM " +
                        Table(BudgetTable) + " WHERE Year=" + year +
                        " AND Period=0 ORDER BY AccountCode, RateCode");
        for (; rs && !rs->Eof(); rs->MoveNext()) {
            // A NULL rate code counts as the whole-account budget, so its period rows are looked
            // up and written under "*TOTAL*". A NULL total counts as 0 and is still divided, which
            // sets its period values to 0.
            const vb::Variant rate = rs->Fields("RateCode").Value();
            const vb::Variant amount = rs->Fields(measure).Value();
            totals.push_back({vb::CStr(MAdoHelper::GetFieldValue(rs->Fields("AccountCode"))),
                              rate.IsNull() ? std::string(kTotal) : vb::CStr(rate),
                              amount.IsNull() ? vb::Currency{} : vb::CCur(amount)});
        }
        // One total without an account code refuses the whole call. The check runs over all totals
        // before the first write, so the other budgets are not divided either.
        for (const Total& t : totals)
            if (IsBlank(t.account)) return Refuse("Account Code cannot be blank.");
        // Keys of the period rows already stored, used to choose between update and insert. Only
        // periods 1 to n are read: with 12 periods in use, a stored row of period 13 is neither
        // looked at nor changed.
        std::set<std::tuple<std::string, std::string, long>> existing;
        auto rows =
            Query("SELECT AccountCode, RateCode, Period FROM " + Table(BudgetTable) +
                  " WHERE Year=" + year + " AND Period>=1 AND Period<=" + std::to_string(periods));
        for (; rows && !rows->Eof(); rows->MoveNext())
            existing.emplace(vb::CStr(rows->Fields("AccountCode").Value()),
                             vb::CStr(rows->Fields("RateCode").Value()),
                             vb::CLng(rows->Fields("Period").Value()));

        std::vector<ado::Row> updates, inserts;
        for (const Total& t : totals) {
            // Rounding every share would lose or add a few ten-thousandths, so the last period
            // takes the difference in whole scaled units. A total of 100 over 12 periods gives
            // 8.3333 eleven times (91.6663) and 8.3337 last. A total of 200 gives 16.6667 eleven
            // times (183.3337), so the last is the smaller one, 16.6663.
            const vb::Currency share = vb::Currency::FromDouble(t.amount.ToDouble() / periods);
            for (long p = 1; p <= periods; ++p) {
                const vb::Currency value =
                    p < periods ? share
                                : vb::Currency{t.amount.scaled - share.scaled * (periods - 1)};
                const vb::Variant text(CurrencyText(value));
                // The elements of each row follow the order of the question marks in their
                // statement: the value comes first for the UPDATE and last for the INSERT. A
                // change to either statement needs the same change here and in the order of its
                // `AppendParameter` calls.
                if (existing.count({t.account, t.rate, p}))
                    updates.push_back({text, vb::Variant(t.account), vb::Variant(t.rate),
                                       vb::Variant(static_cast<int32_t>(YearToUpdate)),
                                       vb::Variant(static_cast<int32_t>(p))});
                else
                    inserts.push_back({vb::Variant(t.account), vb::Variant(t.rate),
                                       vb::Variant(static_cast<int32_t>(YearToUpdate)),
                                       vb::Variant(static_cast<int32_t>(p)), text});
            }
        }

        // Opened only after all reading and computing is done, so it spans just the two batches.
        // Leaving before `commit` keeps none of their rows.
        ado::Transaction tx(*conn_);
        // A batch without rows is skipped. When the year has no totals, neither batch runs and the
        // call succeeds with a count of 0.
        if (!updates.empty()) {
            ado::Command update(conn_);
            update.CommandText("UPDATE " + Table(BudgetTable) + " SET " + measure +
                               "=? WHERE AccountCode=? AND RateCode=? AND Year=? AND Period=?");
            update.AppendParameter("Value", ado::adNumeric);
            update.AppendParameter("AccountCode", ado::adVarChar);
            update.AppendParameter("RateCode", ado::adVarChar);
            update.AppendParameter("Year", ado::adInteger);
            update.AppendParameter("Period", ado::adInteger);
            update.ExecuteArray(updates);
        }
        if (!inserts.empty()) {
            ado::Command insert(conn_);
            insert.CommandText("INSERT INTO " + Table(BudgetTable) +
                               " (LoadTrackingUID, AccountCode, RateCode, Year, Period, " +
                               measure + ", " + other +
                               ", ActualAmt, ActualUnits) VALUES (0, ?, ?, ?, ?, ?, 0, 0, 0)");
            insert.AppendParameter("AccountCode", ado::adVarChar);
            insert.AppendParameter("RateCode", ado::adVarChar);
            insert.AppendParameter("Year", ado::adInteger);
            insert.AppendParameter("Period", ado::adInteger);
            insert.AppendParameter("Value", ado::adNumeric);
            insert.ExecuteArray(inserts);
        }
        if (!Tested()) return false;
        tx.commit();
        // Set only after the commit, so a failed call leaves the 0 from the start. It counts
        // yearly totals, not period rows: 3 totals over 12 periods give 3, not 36.
        Count = static_cast<long>(totals.size());
        return true;
    });
}

bool CTableClient::GetClientBudgetYearList(const std::string& AccountCode, vb::Variant& ListRet,
                                           long& ListCntRet) {
    // Unlike the two-dimensional lists of the other members, this one has a single dimension. Its
    // bounds 1 to 0 mean no elements.
    ListRet = vb::Variant(vb::VariantArray({{1, 0}}));
    ListCntRet = 0;
    if (!CheckConnection()) return false;
    vb::VariantArray list({{1, 0}});
    long count = 0;
    const bool done = Guarded([&] {
        auto rs = Query("SELECT DISTINCT Year FROM " + Table(BudgetTable) +
                        " WHERE AccountCode=" + Literal(AccountCode) + " ORDER BY Year");
        for (; rs && !rs->Eof(); rs->MoveNext()) {
            list.RedimPreserve(++count);
            list.At(count) = vb::Trim(vb::CStr(MAdoHelper::GetFieldValue(rs->Fields("Year"))));
        }
        return true;
    });
    // Assigned after a failure too, so the list and its count always agree: they then hold the
    // years read before the error, and the result is False.
    ListRet = vb::Variant(std::move(list));
    ListCntRet = count;
    return done;
}

bool CTableClient::GetClientBudgetRateList(const std::string& AccountCode, vb::Variant& ListRet,
                                           long& ListCntRet) {
    ListRet = vb::Variant(EmptyList(2));
    ListCntRet = 0;
    if (!CheckConnection()) return false;
    vb::VariantArray list = EmptyList(2);
    long count = 0;
    const bool done = Guarded([&] {
        auto rs = Query("SELECT DISTINCT RateCode FROM " + Table(BudgetTable) +
                        " WHERE AccountCode=" + Literal(AccountCode) + " ORDER BY RateCode");
        for (; rs && !rs->Eof(); rs->MoveNext()) {
            const std::string code = vb::CStr(MAdoHelper::GetFieldValue(rs->Fields("RateCode")));
            list.RedimPreserve(++count);
            list.At(1, count) = code;
            list.At(2, count) = std::string();
            // One lookup runs for each distinct code while the outer recordset is still open. The
            // description was set to "" beforehand, so a code missing from the rate table keeps
            // its place in the list.
            auto rate = Query("SELECT RateCode, Description FROM " + Table(RateTable) +
                              " WHERE RateCode=" + Literal(code));
            if (rate && !rate->Eof())
                list.At(2, count) =
                    vb::CStr(MAdoHelper::GetFieldValue(rate->Fields("Description")));
        }
        return true;
    });
    ListRet = vb::Variant(std::move(list));
    ListCntRet = count;
    return done;
}

bool CTableClient::GetClientBudgetYearDetails(const std::string& AccountCode, long BudgetYear,
                                              const std::string& RateCode, vb::Variant& ListRet,
                                              long& ListCntRet) {
    // No period condition is set, so a stored yearly total comes first as period 0, ahead of the
    // period rows. A blank rate code reads the "*TOTAL*" budget, not the budgets of all codes.
    return FillTextList(
        "SELECT * FROM " + Table(BudgetTable) + " WHERE AccountCode=" + Literal(AccountCode) +
            " AND Year=" + std::to_string(BudgetYear) +
            " AND RateCode=" + Literal(BudgetRateCode(RateCode)) + " ORDER BY Period",
        5,
        {{"Period", false},
         {"BudgetAmt", false},
         {"ActualAmt", false},
         {"BudgetUnits", false},
         {"ActualUnits", false}},
        ListRet, ListCntRet);
}

bool CTableClient::RemoveClientBudgetRate(const std::string& AcctCode,
                                          const std::string& RateCode) {
    if (!CheckReferences()) return false;
    return Guarded([&] {
        // A blank rate code deletes only the "*TOTAL*" budget of the account, never all of its
        // budgets, because the code is normalised as it is for writing.
        if (TableExists(Table(BudgetTable)))
            Execute("DELETE FROM " + Table(BudgetTable) + " WHERE AccountCode=" +
                    Literal(AcctCode) + " AND RateCode=" + Literal(BudgetRateCode(RateCode)));
        return Tested();
    });
}

bool CTableClient::RemoveClientBudgetYear(const std::string& AcctCode, long BudgetYear) {
    if (!CheckReferences()) return false;
    return Guarded([&] {
        // Covers every rate code and period of the year, yearly totals included. The year is not
        // checked against the accounting range, so rows stored under a year outside it can be
        // deleted as well.
        if (TableExists(Table(BudgetTable)))
            Execute("DELETE FROM " + Table(BudgetTable) + " WHERE AccountCode=" +
                    Literal(AcctCode) + " AND Year=" + std::to_string(BudgetYear));
        return Tested();
    });
}

}  // namespace tavo

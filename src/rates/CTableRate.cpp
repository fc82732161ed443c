/*
 * Reads and writes the rate codes of rate tables through SQL text built from escaped literals and
 * table names looked up by position. Members check the connection or both references first, then
 * run their statements inside Guarded, so that a run-time error becomes a failure value with a
 * text in the shared LastErrorMessage. Adding a code also gives it a rate group if it has none,
 * and removing its last row also removes that link. There are two ways to update: one writes every
 * column, the other compares the values read earlier with the new ones and writes only the
 * differences.
 */
#include "rates/CTableRate.h"

#include "ado/ComError.h"
#include "ado/Connection.h"
#include "ado/Transaction.h"
#include "platform/CChangedColumns.h"
#include "platform/EAdminTables.h"
#include "rates/CRateDataAccess_p.h"
#include "schema/CTableManager.h"
#include "vb/Information.h"

namespace tavo {

using namespace rates_detail;

namespace {

// The order must match the private Table enum, because Name() takes an enum value as the position
// in this list: Rate is 0, RateToRateGroup is 2 and Ident is 5. A new table has to be entered in
// both places at the same position.
std::vector<std::string> RateTableNames() {
    const CTableManager registry;
    std::vector<std::string> names;
    for (long id : {EAdminTable_Rate, EAdminTable_RateGroup, EAdminTable_RateToRateGroup,
                    EAdminTable_RateShift, EAdminTable_RateIdentifiers, EAdminTable_Ident})
        names.push_back(registry.GetTableName(id));
    return names;
}

constexpr const char* kBlankTable = "Rate table cannot be blank.";
constexpr const char* kBlankCode = "Rate code cannot be blank.";

// A date column as the rate code members read it: a date, or a text that reads
// as one; any other value leaves `target` as it was.
void ReadDate(ado::Recordset& rs, const char* name, vb::Date& target) {
    const vb::Variant value = Value(rs, name);
    if (value.Type() == vb::VarType::Date || vb::IsDate(value)) target = vb::CDate(value);
}

}  // namespace

CTableRate::CTableRate() : CRateDataAccess(RateTableNames()) {}

// Needs only the connection, not the settings. A null result means the check or the query failed;
// a query that finds no rows still gives a recordset.
std::shared_ptr<ado::Recordset> CTableRate::Recordset(const std::string& Sql) {
    if (!CheckConnection()) return nullptr;
    return Guarded<std::shared_ptr<ado::Recordset>>(nullptr, [&] { return Query(Sql); });
}

// ---- Rate codes ---------------------------------------------------------------------

bool CTableRate::AddRateCode(long LoadTrackingUID, const std::string& RateTable,
                             const std::string& RateCode) {
    if (!CheckReferences()) return false;
    if (IsBlank(RateTable)) return Refuse(kBlankTable);
    if (IsBlank(RateCode)) return Refuse(kBlankCode);
    return Guarded(false, [&] {
        // A code already in the table ends the call here, before the index and the group link are
        // touched, so adding it again is harmless to both.
        if (!Query("SELECT * FROM " + Name(Rate) + " WHERE RateCode = " + Text(RateCode) +
                   " AND RateTable = " + Text(RateTable))
                 ->Eof())
            return true;
        auto max = Query("SELECT MAX(RateIndex) AS MaxRateIndex FROM " + Name(Rate) +
                         " WHERE RateTable = " + Text(RateTable));
        // MAX over a table without codes returns one row holding NULL, so the index stays 1. With
        // a largest index of 7 the new code gets 8; gaps left by removed codes below the largest
        // are not filled.
        long index = 1;
        if (!max->Eof()) {
            const vb::Variant largest = max->Fields("MaxRateIndex").Value();
            if (!largest.IsNull()) index = vb::CLng(largest) + 1;
        }
        Execute("INSERT INTO " + Name(Rate) +
                " (LoadTrackingUID, RateTable, RateCode, RateIndex, RateValue5) VALUES (" +
                std::to_string(LoadTrackingUID) + ", " + Text(RateTable) + ", " + Text(RateCode) +
                ", " + std::to_string(index) + ",'2')");
        // An error reported by the provider without a thrown exception must stop the member here,
        // or a code whose insert failed could still be linked to a group.
        if (!NoProviderError()) return false;
        // A code keeps the group its other rate tables gave it.
        if (!Query("SELECT RateGroup FROM " + Name(RateToRateGroup) +
                   " WHERE RateCode = " + Text(RateCode))
                 ->Eof())
            return true;
        // Reached only when the code has no link in any rate table, since links are looked up by
        // code alone. A group number of 0 or less means that the unassigned group could not be
        // read or made; the text left by that call then explains the False.
        const long group = GetUnassignedRateGroup();
        if (group <= 0) return false;
        return AddRateCodeToRateGroup(RateCode, group);
    });
}

bool CTableRate::GetRateCode(const std::string& RateTable, const std::string& RateCode,
                             RateCodeValues& Values) {
    if (!CheckConnection()) return false;
    if (IsBlank(RateTable)) return Refuse(kBlankTable);
    if (IsBlank(RateCode)) return Refuse(kBlankCode);
    return Guarded(false, [&] {
        auto rs = Query("SELECT * FROM " + Name(Rate) + " WHERE RateTable=" + Text(RateTable) +
                        " AND  RateCode=" + Text(RateCode));
        // Throwing, rather than returning False, sends a missing code through Guarded like any
        // other run-time error, so the caller gets an error text and Values stays as it was.
        if (rs->Eof())
            throw vb::RuntimeError(ado::adErrNoCurrentRecord,
                                   "Either BOF or EOF is True, or the current record has been "
                                   "deleted. Requested operation requires a current record.");
        // All columns go into a copy first. A conversion that fails halfway then leaves the
        // caller's Values whole instead of mixing old and new columns.
        RateCodeValues read = Values;
        read.RateIndex = vb::CLng(Value(*rs, "RateIndex"));
        read.Description = TextOf(*rs, "Description");
        read.RateValue = vb::CDbl(Value(*rs, "RateValue"));
        read.ResourceValue = vb::CDbl(Value(*rs, "ResourceValue"));
        read.DiscountDollars = vb::CDbl(Value(*rs, "DiscountDollars"));
        read.Discount = vb::CDbl(Value(*rs, "Discount"));
        read.DiscountIndex = vb::CDbl(Value(*rs, "DiscountIndex"));
        read.Factor = vb::CDbl(Value(*rs, "Factor"));
        // The array counts from 0 and the columns from 1: Flags[0] comes from RateValue1 and
        // Flags[10] from RateValue11. The column named plain RateValue is the numeric rate read
        // above, not a flag.
        for (std::size_t i = 0; i < read.Flags.size(); ++i)
            read.Flags[i] = TextOf(*rs, ("RateValue" + std::to_string(i + 1)).c_str());
        ReadDate(*rs, "EffDate", read.EffectiveDate);
        ReadDate(*rs, "TermDate", read.TerminationDate);
        read.Comments = TextOf(*rs, "Comments");
        read.DetailDescription = TextOf(*rs, "DetailDescription");
        read.CurrencySymbol = TextOf(*rs, "CurrencySymbol");
        Values = std::move(read);
        return true;
    });
}

// An empty rate table and a failure both give 0; only LastErrorMessage tells them apart.
long CTableRate::GetRateCodeCount(const std::string& RateTable) {
    if (!CheckConnection()) return 0;
    if (IsBlank(RateTable)) return Refuse(kBlankTable, 0L);
    return Guarded(0L, [&] {
        auto rs = Query("SELECT COUNT(*) AS RateTableCount FROM " + Name(Rate) +
                        " WHERE RateTable=" + Text(RateTable));
        return rs->Eof() ? 0L : static_cast<long>(vb::CLng(Value(*rs, "RateTableCount")));
    });
}

// False also covers a refused argument or a failed query, so a caller that must know the code is
// absent has to look at LastErrorMessage too.
bool CTableRate::RateCodeExists(const std::string& RateTable, const std::string& RateCode) {
    if (!CheckConnection()) return false;
    if (IsBlank(RateTable)) return Refuse(kBlankTable);
    if (IsBlank(RateCode)) return Refuse(kBlankCode);
    return Guarded(false, [&] {
        return !Query("SELECT * FROM " + Name(Rate) + " WHERE RateTable=" + Text(RateTable) +
                      " AND  RateCode=" + Text(RateCode))
                    ->Eof();
    });
}

bool CTableRate::RateIndexExists(const std::string& RateTable, const std::string& RateCode,
                                 long RateIndex, std::string& RateCodeIndexExistsIn) {
    if (!CheckConnection()) return false;
    if (IsBlank(RateTable)) return Refuse(kBlankTable);
    if (IsBlank(RateCode)) return Refuse(kBlankCode);
    return Guarded(false, [&] {
        auto rs = Query("SELECT * FROM " + Name(Rate) + " WHERE RateTable=" + Text(RateTable) +
                        " AND  RateIndex=" + std::to_string(RateIndex));
        // The code's own row may hold the index and must not count as a conflict, so it is skipped
        // and the search goes on. For code "ab" with "AB" and "X1" both at index 5, the first row
        // is passed over and "X1" is reported. The output text is set only when such a holder is
        // found.
        const std::string own = vb::UCase(vb::Trim(RateCode));
        for (; !rs->Eof(); rs->MoveNext()) {
            const std::string holder = TextOf(*rs, "RateCode");
            if (vb::UCase(vb::Trim(holder)) == own) continue;
            RateCodeIndexExistsIn = holder;
            return true;
        }
        return false;
    });
}

bool CTableRate::RemoveRateCode(const std::string& RateTable, const std::string& RateCode) {
    if (!CheckReferences()) return false;
    return Guarded(false, [&] {
        // The shifts, the code and perhaps its link must go together. Each early return below
        // leaves before the commit, so the deletions made up to that point do not stay.
        ado::Transaction tx(*conn_);
        // Shifts and codes share these two key columns, so one condition serves both deletes.
        const std::string where = " WHERE RateTable=" + Text(RateTable) +
                                  " AND RateCode=" + Text(RateCode);
        Execute("DELETE FROM " + Name(RateShift) + where);
        if (!NoProviderError()) return false;
        Execute("DELETE FROM " + Name(Rate) + where);
        if (!NoProviderError()) return false;
        // The group link belongs to the code across all rate tables. If tables T1 and T2 both hold
        // the code, removing it from T1 finds the T2 row and keeps the link; removing it from T2
        // afterwards finds no row and deletes the link.
        if (Query("SELECT * FROM " + Name(Rate) + " WHERE RateCode=" + Text(RateCode) +
                  " AND RateTable <> " + Text(RateTable))
                ->Eof())
            Execute("DELETE FROM " + Name(RateToRateGroup) + " WHERE RateCode=" + Text(RateCode));
        if (!NoProviderError()) return false;
        tx.commit();
        return true;
    });
}

bool CTableRate::UpdateRateCode(const std::string& RateTable, const std::string& RateCode,
                                const RateCodeValues& Values) {
    if (!CheckReferences()) return false;
    if (IsBlank(RateTable)) return Refuse(kBlankTable);
    if (IsBlank(RateCode)) return Refuse(kBlankCode);
    // Only a negative index is refused; 0 passes and goes on to the check for another holder.
    if (Values.RateIndex < 0) return Refuse("Rate index must be greater than 0.");
    std::string holder;
    // RateIndexExists passes over the code's own row, so saving a code with its present index is
    // not refused. It needs no Guarded around it because it has its own.
    if (RateIndexExists(RateTable, RateCode, Values.RateIndex, holder))
        return Refuse("Rate index '" + std::to_string(Values.RateIndex) +
                      "' is already used by rate code '" + vb::Trim(holder) + "'");
    return Guarded(false, [&] {
        std::string sql = "Update " + Name(Rate) + " SET RateIndex=" +
                          std::to_string(Values.RateIndex) +
                          ", Description=" + Text(Values.Description) +
                          ", RateValue=" + Number(Values.RateValue) +
                          ", ResourceValue=" + Number(Values.ResourceValue) +
                          ", DiscountDollars=" + Number(Values.DiscountDollars) +
                          ", Discount=" + Number(Values.Discount) +
                          ", DiscountIndex=" + Number(Values.DiscountIndex) +
                          ", Factor=" + Number(Values.Factor);
        // Appends the eleven flag columns, RateValue1 to RateValue11, each with its leading comma,
        // so the text before must not end in one.
        for (std::size_t i = 0; i < Values.Flags.size(); ++i)
            sql += ", RateValue" + std::to_string(i + 1) + "=" + Text(Values.Flags[i]);
        sql += ", EffDate = " + DateLiteral(Values.EffectiveDate) +
               ",TermDate = " + DateLiteral(Values.TerminationDate) +
               ", Comments = " + Text(Values.Comments) +
               ", DetailDescription=" + Text(Values.DetailDescription) +
               ", CurrencySymbol=" + Text(Values.CurrencySymbol) +
               " WHERE (RateTable=" + Text(RateTable) + " AND RateCode=" + Text(RateCode) + ")";
        Execute(sql);
        // The number of rows changed is not looked at, which is why a code that is not there still
        // gives True. UpdateRateCodeChanges is the member that reports it.
        return NoProviderError();
    });
}

// Gives the columns as name and SQL literal, so the same text serves for comparing and for
// writing. The order and number are the same for any values, 8 + 11 + 5 = 24 entries, and
// UpdateRateCodeChanges relies on that when it pairs two results by position. The keys RateTable
// and RateCode are left out because they only select the row.
std::vector<std::pair<std::string, std::string>> CTableRate::RateCodeColumns(
    const RateCodeValues& Values) {
    std::vector<std::pair<std::string, std::string>> columns{
        {"RateIndex", std::to_string(Values.RateIndex)},
        {"Description", Text(Values.Description)},
        {"RateValue", Number(Values.RateValue)},
        {"ResourceValue", Number(Values.ResourceValue)},
        {"DiscountDollars", Number(Values.DiscountDollars)},
        {"Discount", Number(Values.Discount)},
        {"DiscountIndex", Number(Values.DiscountIndex)},
        {"Factor", Number(Values.Factor)}};
    for (std::size_t i = 0; i < Values.Flags.size(); ++i)
        columns.emplace_back("RateValue" + std::to_string(i + 1), Text(Values.Flags[i]));
    columns.insert(columns.end(), {{"EffDate", DateLiteral(Values.EffectiveDate)},
                                   {"TermDate", DateLiteral(Values.TerminationDate)},
                                   {"Comments", Text(Values.Comments)},
                                   {"DetailDescription", Text(Values.DetailDescription)},
                                   {"CurrencySymbol", Text(Values.CurrencySymbol)}});
    return columns;
}

// Returns the False of Refuse, so a caller can set the text and leave in one statement.
bool CTableRate::RateCodeGone(const std::string& RateTable, const std::string& RateCode) {
    return Refuse("The rate code '" + vb::Trim(RateCode) + "' of rate table '" +
                  vb::Trim(RateTable) + "' no longer exists.");
}

bool CTableRate::UpdateRateCodeChanges(const std::string& RateTable, const std::string& RateCode,
                                       const RateCodeValues& Read, const RateCodeValues& Values) {
    if (!CheckReferences()) return false;
    if (IsBlank(RateTable)) return Refuse(kBlankTable);
    if (IsBlank(RateCode)) return Refuse(kBlankCode);
    if (Values.RateIndex < 0) return Refuse("Rate index must be greater than 0.");
    std::string holder;
    // The lookup is skipped while the index is unchanged. A code read with index 4 and saved with
    // index 4 can therefore have its other columns written even if another code also holds 4; a
    // change from 4 to 5 is checked.
    if (Values.RateIndex != Read.RateIndex &&
        RateIndexExists(RateTable, RateCode, Values.RateIndex, holder))
        return Refuse("Rate index '" + std::to_string(Values.RateIndex) +
                      "' is already used by rate code '" + vb::Trim(holder) + "'");
    bool gone = false;
    const bool done = Guarded(false, [&] {
        const auto before = RateCodeColumns(Read);
        const auto after = RateCodeColumns(Values);
        CChangedColumns changes;
        // Entry i names the same column in both lists. If only the description was edited, the
        // other 23 pairs hold equal text, so a value that another user stored in one of those
        // columns meanwhile is not overwritten.
        for (std::size_t i = 0; i < after.size(); ++i)
            changes.Compare(after[i].first, before[i].second, after[i].second);
        // A result of 0 from Write is taken to mean that no row has these keys any more. The flag
        // lives outside the lambda so that the refusal can be made after Guarded has returned.
        gone =
            changes.Write(*conn_, Name(Rate),
                          "RateTable=" + Text(RateTable) + " AND RateCode=" + Text(RateCode)) == 0;
        return !gone && NoProviderError();
    });
    // If Write throws, gone is still false and the error text set by Guarded stays; the text for a
    // missing code is used only when the write ran and met no row.
    if (gone) return RateCodeGone(RateTable, RateCode);
    return done;
}

}  // namespace tavo

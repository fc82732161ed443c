/*
 * Lists, copies and removes whole rate tables, and removes the rates of one load, through SQL on
 * the Rate and RateShift tables. The work runs in Guarded blocks, whose bool becomes the method's
 * result or decides whether the next step is taken. DuplicateRateTable relies on GetRateTableList
 * to learn which names are taken, and RemoveLoad hands each code it finds to RemoveRateCode
 * instead of deleting rows itself.
 */
#include "rates/CTableRate.h"

#include <utility>
#include <vector>

#include "ado/Connection.h"
#include "ado/Transaction.h"
#include "rates/CRateDataAccess_p.h"

namespace tavo {

using namespace rates_detail;

namespace {

// Serves as the INSERT column list and, through CopySelectList, as the SELECT list, so both sides
// pair up by position. A column missing here is not carried over to a duplicated table.
constexpr const char* kRateColumns =
    "LoadTrackingUID, RateTable, RateCode, RateIndex, RateValue, ResourceValue, DiscountDollars, "
    "Discount, DiscountIndex, Description, Factor, RateValue1, RateValue2, RateValue3, "
    "RateValue4, RateValue5, RateValue6, RateValue7, RateValue8, RateValue9, RateValue10, "
    "RateValue11, EffDate, TermDate, Comments, DetailDescription, CurrencySymbol";
constexpr const char* kShiftColumns =
    "RateTable, RateCode, ShiftCode, RateValue, Description, RateValue1, RateValue2, RateValue3, "
    "RateValue4, RateValue5, RateValue6, RateValue7, RateValue8, RateValue9, RateValue10, "
    "RateValue11, EffDate, TermDate, Comments, DetailDescription, CurrencySymbol";

// `columns` with "RateTable" replaced by `newName`: the select list of a copy.
std::string CopySelectList(std::string columns, const std::string& newName) {
    // The list must contain this name: find would otherwise give npos and replace would throw
    // std::out_of_range. Only the first match is replaced, so "RateTable, RateCode, ShiftCode"
    // with newName N becomes "N, RateCode, ShiftCode" and every copied row gets the new table
    // name.
    const std::string table = "RateTable";
    columns.replace(columns.find(table), table.size(), newName);
    return columns;
}

}  // namespace

bool CTableRate::GetRateTableList(vb::Variant& ListRet, long& ListCntRet) {
    ListBuilder list(0);
    // Delivered once while still empty, so the caller does not keep an old list when the
    // connection check fails.
    list.Deliver(ListRet, ListCntRet);
    if (!CheckConnection()) return false;
    const bool done = Guarded(false, [&] {
        auto rs = Query("SELECT DISTINCT RateTable FROM " + Name(Rate) + " ORDER BY RateTable");
        for (; !rs->Eof(); rs->MoveNext()) list.At(0, list.AddRow()) = Trimmed(*rs, "RateTable");
        return true;
    });
    list.Deliver(ListRet, ListCntRet);
    return done;
}

bool CTableRate::DuplicateRateTable(const std::string& RateTable,
                                    const std::string& NewRateTable) {
    if (RateTable.empty()) return Refuse("The Rate Table name was not given.");
    if (NewRateTable.empty()) return Refuse("The new Rate Table name was not given.");
    if (!CheckConnection()) return false;
    vb::Variant names;
    long count = 0;
    if (!GetRateTableList(names, count)) return false;
    // Case and outer blanks do not count in the comparison: " gold " is compared as "GOLD" and
    // refused when "Gold" is listed.
    const std::string wanted = vb::UCase(vb::Trim(NewRateTable));
    for (long i = 1; i <= count; ++i)
        if (vb::UCase(vb::CStr(names.Array().At(i))) == wanted)
            return Refuse("The rate table '" + NewRateTable + "' already exists.");
    return Guarded(false, [&] {
        // Rates and shifts are copied in one transaction, and commit is reached only after both
        // inserts passed NoProviderError. The early returns leave without a commit, so a table
        // with rates but no shifts is not committed.
        ado::Transaction tx(*conn_);
        const std::string newName = Text(NewRateTable);
        const std::string where = " WHERE RateTable=" + Text(RateTable);
        Execute("INSERT INTO " + Name(Rate) + " (" + kRateColumns + ") SELECT " +
                CopySelectList(kRateColumns, newName) + " FROM " + Name(Rate) + where);
        if (!NoProviderError()) return false;
        Execute("INSERT INTO " + Name(RateShift) + " (" + kShiftColumns + ") SELECT " +
                CopySelectList(kShiftColumns, newName) + " FROM " + Name(RateShift) + where);
        if (!NoProviderError()) return false;
        tx.commit();
        return true;
    });
}

bool CTableRate::RemoveRateTable(const std::string& RateTable) {
    if (!CheckReferences()) return false;
    return Guarded(false, [&] {
        const std::string where = " WHERE RateTable=" + Text(RateTable);
        // Shifts go before the rates they belong to.
        Execute("DELETE FROM " + Name(RateShift) + where);
        Execute("DELETE FROM " + Name(Rate) + where);
        return NoProviderError();
    });
}

bool CTableRate::RemoveAllRates() {
    if (!CheckReferences()) return false;
    const bool emptied = Guarded(false, [&] {
        Execute("DELETE FROM " + Name(Rate));
        return NoProviderError();
    });
    // The links to rate groups are removed only once the rates are gone; a failed DELETE leaves
    // them alone.
    return emptied && RemoveAllRateCodeToRateGroups();
}

bool CTableRate::RemoveLoad(long LoadTrackingUID) {
    if (!CheckReferences()) return false;
    // The codes are collected first and removed after reading has ended, so RemoveRateCode does
    // not change rows that the loop is still walking through.
    std::vector<std::pair<std::string, std::string>> codes;
    const bool read = Guarded(false, [&] {
        auto rs = Query("SELECT RateTable, RateCode FROM " + Name(Rate) +
                        " WHERE LoadTrackingUID=" + std::to_string(LoadTrackingUID));
        for (; !rs->Eof(); rs->MoveNext())
            codes.emplace_back(TextOf(*rs, "RateTable"), TextOf(*rs, "RateCode"));
        return true;
    });
    if (!read) return false;
    // The first failure ends the run, and the codes after it are not tried. A load without rates
    // gives an empty list and the result is true.
    for (const auto& [table, code] : codes)
        if (!RemoveRateCode(table, code)) return false;
    return true;
}

}  // namespace tavo

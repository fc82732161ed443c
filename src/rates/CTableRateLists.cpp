/*
 * Builds the lists of rates, rate groups and identifiers that callers receive as Variant arrays or
 * as recordsets. The statements are put together from the table names `Name` gives, and they only
 * read. The array methods copy the rows into memory and reshape them there, while the recordset
 * methods hand the query's result to the caller. A failed connection check gives False, an Empty
 * Variant or nullptr, after the kind of result; errors raised later, while querying or reshaping,
 * are caught by `Guarded`.
 */
#include "rates/CTableRate.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "ado/Connection.h"
#include "platform/IDBInfo.h"
#include "rates/CRateDataAccess_p.h"
#include "vb/RuntimeError.h"

namespace tavo {

using namespace rates_detail;

namespace {

// One group title of the rate code list, keyed by its code as codes are
// stored and told apart: letter case counts, the blanks that pad a CHAR
// column do not.
struct Title {
    // Made by `TitleKey`. Several entries share a key when a code belongs to several groups.
    std::string key;
    std::string title;
};

// Strips trailing blanks only: "A1  " and "A1" meet, " A1" and "a1" stay different. Both the
// stored titles and the codes looked up must pass through here, or padded codes would find no
// title.
std::string TitleKey(const std::string& code) {
    return vb::RTrim(code);
}

// A 16-bit count, as the web pages' interface gives it; larger raises overflow.
int16_t ShortCount(std::size_t count) {
    // 32767 still passes, 32768 raises; without the test the cast could turn a large count
    // negative.
    if (count > 32767) throw vb::RuntimeError(vb::ErrOverflow, "Overflow");
    return static_cast<int16_t>(count);
}

}  // namespace

// Reads all group titles first and then looks each rate up in them, instead of joining: a rate
// without a group keeps its row with an empty title, and a rate in several groups still gives one
// row. An empty `RateTable` lists the rates of every table.
bool CTableRate::GetRateCodeList(const std::string& RateTable, vb::Variant& ListRet,
                                 long& ListCntRet) {
    ListBuilder list(6);
    // Sets both results from the still empty list, so a failed connection check does not leave the
    // caller's old values in them.
    list.Deliver(ListRet, ListCntRet);
    if (!CheckConnection()) return false;
    const std::string& link = Name(RateToRateGroup);
    const std::string& group = Name(RateGroup);
    const bool done = Guarded(false, [&] {
        std::vector<Title> titles;
        auto rs = Query("SELECT " + link + ".RateCode, " + group + ".GroupTitleLong FROM " + link +
                        "," + group + " WHERE " + link + ".RateGroup = " + group + ".RateGroup");
        for (; !rs->Eof(); rs->MoveNext())
            titles.push_back({TitleKey(TextOf(*rs, "RateCode")), TextOf(*rs, "GroupTitleLong")});
        rs->Close();
        // One comparison for the sort and the search.
        const auto before = [](const Title& a, const Title& b) { return a.key < b.key; };
        // Sorted here and not by the query because the binary search needs exactly the order of
        // `before`, and a database's collation may order codes differently.
        std::sort(titles.begin(), titles.end(), before);

        auto rates = Query("SELECT * FROM " + Name(Rate) +
                           (RateTable.empty() ? "" : " WHERE RateTable=" + Text(RateTable)) +
                           " ORDER BY RateTable ASC, RateIndex ASC");
        for (; !rates->Eof(); rates->MoveNext()) {
            const long row = list.AddRow();
            const std::string code = TextOf(*rates, "RateCode");
            list.At(1, row) = TextOf(*rates, "RateTable");
            list.At(2, row) = code;
            list.At(3, row) = TextOf(*rates, "RateIndex");
            list.At(4, row) = TextOf(*rates, "RateValue");
            list.At(5, row) = TextOf(*rates, "Description");
            const Title wanted{TitleKey(code), {}};
            const auto found = std::lower_bound(titles.begin(), titles.end(), wanted, before);
            // The search stops at the first key not less than the wanted one, which may be another
            // code's: with titles for "A" and "C", looking for "B" lands on "C". Only an equal key
            // gives its title.
            list.At(6, row) =
                found != titles.end() && found->key == wanted.key ? found->title : std::string();
        }
        return true;
    });
    // Runs after a failure too, so rows added before the error are delivered together with False.
    list.Deliver(ListRet, ListCntRet);
    return done;
}

// Returns a nested array: element (0, k) is the key's text and element (1, k) an inner array with
// the number (0, j) and name (1, j) of each identifier. The rows (A,1), (A,2), (B,1) give two
// keys, the first with two identifiers and the second with one. No rows at all is success with an
// Empty Variant and a count of 0.
bool CTableRate::GetRateCodeIdentifiersArray(vb::Variant& ListRet, const vb::Variant& GroupOrRate,
                                             int16_t* ListRateCntRet) {
    ListRet = vb::Variant();
    if (ListRateCntRet) *ListRateCntRet = 0;
    if (!CheckConnection()) return false;
    // Only the string "G", in capitals, selects rate groups; any other string or type selects rate
    // codes. The type test comes first so that `CStr` is not tried on other types.
    const bool byGroup = GroupOrRate.IsString() && vb::CStr(GroupOrRate) == "G";
    const std::string& rate = Name(Rate);
    const std::string& ids = Name(RateIdentifiers);
    const std::string& ident = Name(Ident);
    const std::string& link = Name(RateToRateGroup);
    return Guarded(false, [&] {
        // Both forms name the key column Rate, so one loop reads either result.
        std::string sql = "SELECT DISTINCT " +
                          (byGroup ? link + ".RateGroup as Rate," : rate + ".RateCode as Rate,") +
                          ident + ".IdentNumber,  " + ident + ".IdentDescription as IdentName FROM " +
                          rate + " INNER JOIN " + ids + " ON " + rate + ".RateCode = " + ids +
                          ".RateCode INNER JOIN " + ident + " ON " + ids + ".IdentNumber = " +
                          ident + ".IdentNumber";
        if (byGroup)
            sql += " INNER JOIN " + link + " ON " + rate + ".RateCode = " + link + ".RateCode" +
                   " ORDER BY " + link + ".RateGroup," + ident + ".IdentNumber";
        else
            sql += " ORDER BY " + rate + ".RateCode," + ident + ".IdentNumber";
        auto rs = Query(sql);
        // Per key its identifiers (number, name) as the database returns them.
        std::vector<std::pair<std::string, std::vector<std::pair<vb::Variant, vb::Variant>>>> keys;
        for (; !rs->Eof(); rs->MoveNext()) {
            const std::string key = vb::CStr(rs->Fields("Rate").Value());
            // Compares with the last key only, which is enough because the query sorts by key and
            // so keeps equal keys next to each other.
            if (keys.empty() || keys.back().first != key) keys.push_back({key, {}});
            keys.back().second.emplace_back(rs->Fields("IdentNumber").Value(),
                                            rs->Fields("IdentName").Value());
        }
        rs->Close();
        const int16_t count = ShortCount(keys.size());
        // Without this return the outer array would be given the bounds 0 to -1. The inner arrays
        // need no such test, as a key exists only together with an identifier.
        if (count == 0) return true;
        vb::VariantArray outer({{0, 1}, {0, count - 1}});
        for (long k = 0; k < count; ++k) {
            const auto& identifiers = keys[static_cast<std::size_t>(k)].second;
            vb::VariantArray inner({{0, 1}, {0, static_cast<long>(identifiers.size()) - 1}});
            for (std::size_t j = 0; j < identifiers.size(); ++j) {
                inner.At(0, static_cast<long>(j)) = identifiers[j].first;
                inner.At(1, static_cast<long>(j)) = identifiers[j].second;
            }
            outer.At(0, k) = keys[static_cast<std::size_t>(k)].first;
            outer.At(1, k) = vb::Variant(std::move(inner));
        }
        // Assigned only once the whole array is built, so an error on the way leaves the results
        // at Empty and 0.
        ListRet = vb::Variant(std::move(outer));
        if (ListRateCntRet) *ListRateCntRet = count;
        return true;
    });
}

bool CTableRate::GetRateGroupIdentifiersArray(vb::Variant& ListRet, int16_t* ListRateCntRet,
                                              int16_t* /*ListIdentCntRet*/) {
    // The text "G" is what switches the shared method from rate codes to rate groups.
    return GetRateCodeIdentifiersArray(ListRet, vb::Variant("G"), ListRateCntRet);
}

// Gives the codes of the rate table STANDARD, with `CreditOnly` just those whose RateValue is
// below zero. An Empty result can mean no rows as well as a failure.
vb::Variant CTableRate::GetRateCodeListArray(bool CreditOnly) {
    if (!CheckConnection()) return vb::Variant();
    return Guarded(vb::Variant(), [&] {
        auto rs = Query("SELECT RateCode, Description FROM " + Name(Rate) +
                        " WHERE RateTable = 'STANDARD'" +
                        (CreditOnly ? " and RateValue < 0 " : "") + " ORDER BY RateIndex");
        // ADO's GetRows raises an error on a recordset without rows, so the empty case leaves
        // before it.
        if (rs->Eof()) return vb::Variant();
        vb::Variant rows = rs->GetRows(-1);
        rs->Close();
        return rows;
    });
}

vb::Variant CTableRate::GetCreditRateCodes() {
    return GetRateCodeListArray(/*CreditOnly=*/true);
}

// The first eight codes of a group by RateIndex. Codes starting with SUBT are removed before the
// limit applies, so they take none of the eight places. The dialect supplies both the row limit
// and the substring function, which differ between databases.
std::shared_ptr<ado::Recordset> CTableRate::GetRateCodesTop8(int16_t RateGroupID) {
    if (!CheckConnection()) return nullptr;
    const std::string& rate = Name(Rate);
    const std::string& link = Name(RateToRateGroup);
    return Guarded<std::shared_ptr<ado::Recordset>>(nullptr, [&] {
        const std::shared_ptr<IDBInfo> dialect = Dialect();
        return Query(dialect->FormatFirstRows(
            "SELECT " + rate + ".RateCode,RateIndex,RateValue5 as DecimalPlacesFlag FROM " + rate +
                " INNER JOIN " + link + " ON " + rate + ".RateCode = " + link +
                ".RateCode WHERE " + link + ".RateGroup = " + std::to_string(RateGroupID) +
                " AND " + dialect->FunctionSubstr() + "(" + rate +
                ".RateCode,1,4) <> 'SUBT' ORDER BY " + rate + ".RateIndex",
            8));
    });
}

std::shared_ptr<ado::Recordset> CTableRate::GetRateCodesWIdentifiers(const std::string& RateTable) {
    if (!CheckConnection()) return nullptr;
    const std::string& rate = Name(Rate);
    const std::string& ids = Name(RateIdentifiers);
    const std::string& ident = Name(Ident);
    return Guarded<std::shared_ptr<ado::Recordset>>(nullptr, [&] {
        // The inner joins drop codes without an identifier, and DISTINCT folds a code with three
        // identifiers back into one row. RateIndex is selected because some databases let DISTINCT
        // sort only by selected columns.
        return Query("SELECT DISTINCT " + rate + ".RateCode,Description,RateIndex FROM " + rate +
                     " INNER JOIN " + ids + " ON " + rate + ".RateCode = " + ids +
                     ".RateCode INNER JOIN " + ident + " ON " + ids + ".IdentNumber = " + ident +
                     ".IdentNumber WHERE " + rate + ".RateTable = " + Text(RateTable) +
                     " ORDER BY " + rate + ".RateIndex");
    });
}

// One row per group and code, for codes that have at least one identifier; a code in two groups
// appears under both.
std::shared_ptr<ado::Recordset> CTableRate::GetRateGroupsWIdentifiers() {
    const std::string& rate = Name(Rate);
    const std::string& ids = Name(RateIdentifiers);
    const std::string& link = Name(RateToRateGroup);
    const std::string& group = Name(RateGroup);
    // PrintIndex is in the select list for the sort, as DISTINCT requires on some databases.
    return Recordset("SELECT DISTINCT " + link + ".RateGroup as RateGroupID," + group +
                     ".GroupTitleLong," + rate + ".RateCode," + rate + ".RateIndex," + rate +
                     ".RateValue5 as DecimalPlacesFlag," + group + ".PrintIndex FROM " + rate +
                     " INNER JOIN " + ids + " ON " + rate + ".RateCode = " + ids +
                     ".RateCode INNER JOIN " + link + " ON " + rate + ".RateCode = " + link +
                     ".RateCode INNER JOIN " + group + " ON " + link + ".RateGroup = " + group +
                     ".RateGroup ORDER BY " + group + ".PrintIndex," + rate + ".RateIndex");
}

// The rate table serves only to connect groups with identifiers and gives no column, so an
// identifier shared by several codes of a group appears once in that group.
std::shared_ptr<ado::Recordset> CTableRate::GetRateGroupsAndIdentifiers() {
    const std::string& rate = Name(Rate);
    const std::string& ids = Name(RateIdentifiers);
    const std::string& ident = Name(Ident);
    const std::string& link = Name(RateToRateGroup);
    const std::string& group = Name(RateGroup);
    return Recordset("SELECT DISTINCT " + link + ".RateGroup as RateGroupID," + group +
                     ".GroupTitleLong," + ident + ".IdentNumber," + ident +
                     ".IdentDescription as IdentName," + group + ".PrintIndex FROM " + rate +
                     " INNER JOIN " + ids + " ON " + rate + ".RateCode =" + ids +
                     ".RateCode INNER JOIN " + ident + " ON " + ids + ".IdentNumber =" + ident +
                     ".IdentNumber INNER JOIN " + link + " ON " + rate + ".RateCode =" + link +
                     ".RateCode INNER JOIN " + group + " ON " + link + ".RateGroup =" + group +
                     ".RateGroup ORDER BY " + group + ".PrintIndex," + ident + ".IdentNumber");
}

// Unlike in `GetRateCodeList`, an empty `RateTable` does not lift the filter here.
std::shared_ptr<ado::Recordset> CTableRate::GetRateCodesForRateTable(const std::string& RateTable) {
    if (!CheckConnection()) return nullptr;
    return Guarded<std::shared_ptr<ado::Recordset>>(nullptr, [&] {
        return Query("SELECT RateCode,Description FROM " + Name(Rate) + " WHERE RateTable = " +
                     Text(RateTable) + " ORDER BY RateIndex");
    });
}

}  // namespace tavo

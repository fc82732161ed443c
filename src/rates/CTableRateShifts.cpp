#include "rates/CTableRate.h"

#include <cmath>

#include "ado/Connection.h"
#include "rates/CRateDataAccess_p.h"
#include "vb/Information.h"

namespace tavo {

using namespace rates_detail;

namespace {

constexpr long kShiftRows = 8;
constexpr long kShiftColumns = 19;
constexpr const char* kEffDefault = "01/01/1980";
constexpr const char* kTermDefault = "12/31/2030";

// The whole number of a shift code text; false for anything else.
bool ShiftNumber(const std::string& text, long& number) {
    const vb::Variant value(text);
    if (vb::Trim(text).empty() || !vb::IsNumeric(value)) return false;
    const double n = vb::CDbl(value);
    if (n != std::floor(n) || std::abs(n) > 1e9) return false;
    number = static_cast<long>(n);
    return true;
}

// A date text of the shift list: the two default texts month/day/year in any
// locale, else a date in the user's format, else `fallback`.
vb::Date ListDate(const std::string& text, vb::Date fallback) {
    if (text == kEffDefault) return vb::DateSerial(1980, 1, 1);
    if (text == kTermDefault) return vb::DateSerial(2030, 12, 31);
    const vb::Variant value(text);
    return vb::IsDate(value) ? vb::CDate(value) : fallback;
}

}  // namespace

std::string CTableRate::ShiftValuesSql(const RateShiftValues& Values) const {
    std::string sql;
    for (std::size_t i = 0; i < Values.Flags.size(); ++i) sql += ", " + Text(Values.Flags[i]);
    return sql;
}

bool CTableRate::AddRateShift(const std::string& RateTable, const std::string& RateCode,
                              const std::string& ShiftCode, const RateShiftValues& Values) {
    if (!CheckReferences()) return false;
    if (IsBlank(RateTable)) return Refuse("Rate table cannot be blank.");
    if (IsBlank(RateCode)) return Refuse("Rate code cannot be blank.");
    long shift = 0;
    if (!ShiftNumber(ShiftCode, shift) || shift < 1 || shift > 9)
        return Refuse("Shift code must be between 1 and 9.");
    return Guarded(false, [&] {
        Execute("INSERT INTO " + Name(RateShift) +
                " (RateTable, RateCode, ShiftCode, RateValue, Description, RateValue1, "
                "RateValue2, RateValue3, RateValue4, RateValue5, RateValue6, RateValue7, "
                "RateValue8, RateValue9, RateValue10,  RateValue11, EffDate, TermDate, Comments) "
                "VALUES (" +
                Text(RateTable) + ", " + Text(RateCode) + ", " + Text(ShiftCode) + ", " +
                Number(Values.RateValue.ToDouble()) + ", " + Text(Values.Description) +
                ShiftValuesSql(Values) + ", " + DateLiteral(Values.EffDate) + ", " +
                DateLiteral(Values.TermDate) + ", " + Text(Values.Comments) + ")");
        return NoProviderError();
    });
}

bool CTableRate::UpdateRateShift(const std::string& RateTable, const std::string& RateCode,
                                 long Shift, const RateShiftValues& Values) {
    if (!CheckReferences()) return false;
    if (IsBlank(RateTable)) return Refuse("Rate table cannot be blank.");
    if (IsBlank(RateCode)) return Refuse("Rate code cannot be blank.");
    return Guarded(false, [&] {
        std::string sql = "UPDATE " + Name(RateShift) +
                          " SET RateValue=" + Number(Values.RateValue.ToDouble()) +
                          ", Description=" + Text(Values.Description);
        for (std::size_t i = 0; i < Values.Flags.size(); ++i)
            sql += ", RateValue" + std::to_string(i + 1) + "=" + Text(Values.Flags[i]);
        sql += ", EffDate = " + DateLiteral(Values.EffDate) +
               ",TermDate = " + DateLiteral(Values.TermDate) +
               ", Comments = " + Text(Values.Comments) + "  WHERE RateTable=" + Text(RateTable) +
               " AND RateCode=" + Text(RateCode) + " AND ShiftCode=" + Text(std::to_string(Shift));
        Execute(sql);
        return NoProviderError();
    });
}

bool CTableRate::GetRateShiftList(const std::string& RateTable, const std::string& RateCode,
                                  vb::Variant& ListRet, long& ListCntRet) {
    ListCntRet = kShiftRows;
    ListRet = vb::Variant(vb::VariantArray({{1, kShiftColumns}, {1, kShiftRows}}));
    vb::VariantArray& list = ListRet.Array();
    for (long r = 1; r <= kShiftRows; ++r) {
        for (long c = 1; c <= kShiftColumns; ++c) list.At(c, r) = std::string();
        list.At(1, r) = RateTable;
        list.At(2, r) = RateCode;
        list.At(3, r) = std::to_string(r + 1);
        list.At(4, r) = std::string("0");
        list.At(17, r) = std::string(kEffDefault);
        list.At(18, r) = std::string(kTermDefault);
    }
    if (!CheckConnection()) return false;
    return Guarded(false, [&] {
        auto rs = Query("SELECT * FROM " + Name(RateShift) + " WHERE RateTable=" +
                        Text(RateTable) + " AND RateCode=" + Text(RateCode) +
                        " ORDER BY ShiftCode");
        for (; !rs->Eof(); rs->MoveNext()) {
            const double n = vb::CDbl(vb::Variant(vb::Trim(TextOf(*rs, "ShiftCode"))));
            // Only the shifts 2 to 9 have a row; others are not shown or written.
            if (n != std::floor(n) || n < 2 || n > 9) continue;
            const long r = static_cast<long>(n) - 1;
            list.At(3, r) = std::to_string(r + 1);
            list.At(4, r) = TextOf(*rs, "RateValue");
            list.At(5, r) = TextOf(*rs, "Description");
            for (long f = 1; f <= 11; ++f)
                list.At(5 + f, r) = TextOf(*rs, ("RateValue" + std::to_string(f)).c_str());
            list.At(17, r) = TextOf(*rs, "EffDate");
            list.At(18, r) = TextOf(*rs, "TermDate");
            list.At(19, r) = TextOf(*rs, "Comments");
        }
        return true;
    });
}

bool CTableRate::UpdateRateShiftList(const vb::Variant& RateShiftList, long RateShiftListCnt) {
    if (!CheckConnection()) return false;
    if (RateShiftListCnt <= 0) return true;
    std::vector<std::array<std::string, kShiftColumns + 1>> rows;
    if (!Guarded(false, [&] {
            const vb::VariantArray& list = RateShiftList.Array();
            for (long i = 1; i <= RateShiftListCnt; ++i) {
                auto& row = rows.emplace_back();
                for (long c = 1; c <= kShiftColumns; ++c) row[c] = vb::CStr(list.At(c, i));
            }
            return true;
        }))
        return false;
    for (const auto& row : rows) {
        long shift = 0;
        if (!ShiftNumber(row[3], shift) || shift < 2 || shift > 9) continue;
        bool exists = false;
        if (!Guarded(false, [&] {
                exists = !Query("SELECT RateValue FROM " + Name(RateShift) +
                                " WHERE RateTable=" + Text(row[1]) + " AND RateCode=" +
                                Text(row[2]) + " AND ShiftCode=" + Text(row[3]))
                              ->Eof();
                return true;
            }))
            return false;
        RateShiftValues values;
        values.RateValue = vb::IsNumeric(vb::Variant(row[4])) ? vb::CCur(vb::Variant(row[4]))
                                                              : vb::Currency{};
        values.Description = row[5];
        for (std::size_t f = 0; f < values.Flags.size(); ++f) values.Flags[f] = row[6 + f];
        values.EffDate = ListDate(row[17], vb::DateSerial(1980, 1, 1));
        values.TermDate = ListDate(row[18], vb::DateSerial(2099, 12, 31));
        values.Comments = row[19];
        const bool written = exists ? UpdateRateShift(row[1], row[2], shift, values)
                                    : AddRateShift(row[1], row[2], row[3], values);
        if (!written) return false;
    }
    return true;
}

bool CTableRate::RemoveAllRateShiftsFromRateCode(const std::string& RateTable,
                                                 const std::string& RateCode) {
    if (!CheckReferences()) return false;
    return Guarded(false, [&] {
        Execute("DELETE FROM " + Name(RateShift) + " WHERE RateTable=" + Text(RateTable) +
                " AND RateCode=" + Text(RateCode));
        return NoProviderError();
    });
}

bool CTableRate::RemoveRateShiftFromRateCode(const std::string& RateTable,
                                             const std::string& RateCode,
                                             const std::string& Shift) {
    if (!CheckReferences()) return false;
    return Guarded(false, [&] {
        Execute("DELETE FROM " + Name(RateShift) + " WHERE RateTable=" + Text(RateTable) +
                " AND RateCode=" + Text(RateCode) + " AND ShiftCode=" + Text(Shift));
        return NoProviderError();
    });
}

}  // namespace tavo

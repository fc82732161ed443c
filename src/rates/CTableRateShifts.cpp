/*
 * Reads, writes and deletes the shift rows of a rate code, and exchanges them with callers as a
 * list of 8 rows by 19 columns for the shifts 2 to 9. List cells become `ShiftRow` texts, then
 * `RateShiftValues`, then SQL literals. `UpdateRateShiftList` writes a list as it is given.
 * `UpdateRateShiftListChanges` and `RemoveAllRateShiftsAsRead` also take the list as the caller
 * once read it and refuse the work when another user's change conflicts with it. Both of these run
 * in one transaction, which is undone unless the commit is reached.
 */
#include "rates/CTableRate.h"

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "ado/Connection.h"
#include "ado/Transaction.h"
#include "platform/CChangedColumns.h"
#include "rates/CRateDataAccess_p.h"
#include "vb/Information.h"

namespace tavo {

using namespace rates_detail;

namespace {

// Shift n stands in row n - 1: shift 2 in row 1, shift 9 in row 8.
constexpr long kShiftRows = 8;
// Columns count from 1: rate table, rate code, shift code, RateValue, Description, RateValue1 to
// RateValue11 (6 to 16), EffDate, TermDate, Comments.
constexpr long kShiftColumns = 19;
// `ListDate` recognises this text and the next one letter by letter and has their dates written
// out, so text and date must change together.
constexpr const char* kEffDefault = "01/01/1980";
constexpr const char* kTermDefault = "12/31/2030";

// The whole number of a shift code text; false for anything else.
bool ShiftNumber(const std::string& text, long& number) {
    const vb::Variant value(text);
    if (vb::Trim(text).empty() || !vb::IsNumeric(value)) return false;
    const double n = vb::CDbl(value);
    // "3.0" gives 3 and "2.5" is refused. The limit keeps the cast inside a 32-bit long.
    if (n != std::floor(n) || std::abs(n) > 1e9) return false;
    number = static_cast<long>(n);
    return true;
}

// A date text of the shift list: the two default texts month/day/year in any
// locale, else a date in the user's format, else `fallback`.
vb::Date ListDate(const std::string& text, vb::Date fallback) {
    // Tested before `IsDate`, because a day/month locale could read "12/31/2030" differently or
    // not at all.
    if (text == kEffDefault) return vb::DateSerial(1980, 1, 1);
    if (text == kTermDefault) return vb::DateSerial(2030, 12, 31);
    const vb::Variant value(text);
    return vb::IsDate(value) ? vb::CDate(value) : fallback;
}

using ShiftRow = std::array<std::string, kShiftColumns + 1>;

// The texts of the first `count` rows of a shift list, columns from 1.
std::vector<ShiftRow> ShiftRows(const vb::Variant& list, long count) {
    // The callers run this inside `Guarded`, so a cell that cannot be turned into text ends their
    // call with False.
    std::vector<ShiftRow> rows;
    const vb::VariantArray& cells = list.Array();
    for (long i = 1; i <= count; ++i) {
        auto& row = rows.emplace_back();
        // Index 0 of the row stays unused, so that the indexes equal the list's column numbers.
        for (long c = 1; c <= kShiftColumns; ++c) row[c] = vb::CStr(cells.At(c, i));
    }
    return rows;
}

// The texts of the shift a result row holds, in the columns of a shift list
// (columns 4 to 19; the keys are left empty).
ShiftRow StoredShiftRow(ado::Recordset& rs) {
    ShiftRow row;
    row[4] = TextOf(rs, "RateValue");
    row[5] = TextOf(rs, "Description");
    // RateValue1 goes to column 6 and RateValue11 to column 16, the places `ShiftRowValues` reads
    // the flags from.
    for (long f = 1; f <= 11; ++f)
        row[static_cast<std::size_t>(5 + f)] =
            TextOf(rs, ("RateValue" + std::to_string(f)).c_str());
    row[17] = TextOf(rs, "EffDate");
    row[18] = TextOf(rs, "TermDate");
    row[19] = TextOf(rs, "Comments");
    return row;
}

// The values of one row of a shift list.
RateShiftValues ShiftRowValues(const ShiftRow& row) {
    RateShiftValues values;
    // A text that is not a number counts as 0 instead of raising an error.
    values.RateValue =
        vb::IsNumeric(vb::Variant(row[4])) ? vb::CCur(vb::Variant(row[4])) : vb::Currency{};
    values.Description = row[5];
    for (std::size_t f = 0; f < values.Flags.size(); ++f) values.Flags[f] = row[6 + f];
    values.EffDate = ListDate(row[17], vb::DateSerial(1980, 1, 1));
    // The fallback for a text that is no date is the end of 2099; the list's own default text
    // gives the end of 2030.
    values.TermDate = ListDate(row[18], vb::DateSerial(2099, 12, 31));
    values.Comments = row[19];
    return values;
}

// A row of a shift list as `GetRateShiftList` fills it for a shift not stored.
ShiftRow NotStoredRow() {
    // Must agree with the defaults `GetRateShiftList` fills in, since `UpdateRateShiftListChanges`
    // recognises a shift that was not stored by these values.
    ShiftRow row;
    row[4] = "0";
    row[17] = kEffDefault;
    row[18] = kTermDefault;
    return row;
}

}  // namespace

// Each value brings its own leading comma, so the result must follow another value. The INSERT
// names RateValue1 to RateValue11, so `Flags` has to hold eleven entries.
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
    // Shift 1 is accepted here, although the list methods handle only 2 to 9.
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

// Does not look at how many rows were matched, which is why `UpdateRateShiftList` asks
// `ShiftStored` first.
bool CTableRate::UpdateRateShift(const std::string& RateTable, const std::string& RateCode,
                                 long Shift, const RateShiftValues& Values) {
    if (!CheckReferences()) return false;
    if (IsBlank(RateTable)) return Refuse("Rate table cannot be blank.");
    if (IsBlank(RateCode)) return Refuse("Rate code cannot be blank.");
    return Guarded(false, [&] {
        std::string sql = "UPDATE " + Name(RateShift) +
                          " SET RateValue=" + Number(Values.RateValue.ToDouble()) +
                          ", Description=" + Text(Values.Description);
        // `Flags` counts from 0 and the columns from 1, so `Flags[0]` goes to RateValue1.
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

// Fills the whole list with the defaults of shifts not stored, then lays the stored rows over it.
// The caller therefore gets all eight rows even when the call returns False.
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
        auto rs = Query("SELECT * FROM " + Name(RateShift) + " WHERE RateTable=" + Text(RateTable) +
                        " AND RateCode=" + Text(RateCode) + " ORDER BY ShiftCode");
        for (; !rs->Eof(); rs->MoveNext()) {
            const double n = vb::CDbl(vb::Variant(vb::Trim(TextOf(*rs, "ShiftCode"))));
            // Only the shifts 2 to 9 have a row; others are not shown or written.
            if (n != std::floor(n) || n < 2 || n > 9) continue;
            // Shift 5 belongs in row 4. The row comes from the shift code and not from the
            // position in the result, so gaps between stored shifts do no harm.
            const long r = static_cast<long>(n) - 1;
            list.At(3, r) = std::to_string(r + 1);
            const ShiftRow stored = StoredShiftRow(*rs);
            for (long c = 4; c <= kShiftColumns; ++c)
                list.At(c, r) = stored[static_cast<std::size_t>(c)];
        }
        return true;
    });
}

// The return value tells whether the query worked, `Stored` whether the row exists. After a
// failure `Stored` is unchanged and must not be used.
bool CTableRate::ShiftStored(const std::string& RateTable, const std::string& RateCode,
                             const std::string& ShiftCode, bool& Stored) {
    return Guarded(false, [&] {
        Stored = !Query("SELECT RateValue FROM " + Name(RateShift) +
                        " WHERE RateTable=" + Text(RateTable) + " AND RateCode=" + Text(RateCode) +
                        " AND ShiftCode=" + Text(ShiftCode))
                      ->Eof();
        return true;
    });
}

// Writes each row by itself without comparing it with an earlier reading. It opens no transaction,
// so rows written before a failing one stay unless the caller's own transaction undoes them.
bool CTableRate::UpdateRateShiftList(const vb::Variant& RateShiftList, long RateShiftListCnt) {
    if (!CheckConnection()) return false;
    if (RateShiftListCnt <= 0) return true;
    std::vector<ShiftRow> rows;
    if (!Guarded(false, [&] {
            rows = ShiftRows(RateShiftList, RateShiftListCnt);
            return true;
        }))
        return false;
    for (const auto& row : rows) {
        long shift = 0;
        // A row whose shift code is no number from 2 to 9 is passed over and does not count as a
        // failure.
        if (!ShiftNumber(row[3], shift) || shift < 2 || shift > 9) continue;
        bool exists = false;
        if (!ShiftStored(row[1], row[2], row[3], exists)) return false;
        const RateShiftValues values = ShiftRowValues(row);
        const bool written = exists ? UpdateRateShift(row[1], row[2], shift, values)
                                    : AddRateShift(row[1], row[2], row[3], values);
        if (!written) return false;
    }
    return true;
}

// Gives column names with their values as SQL literals. Comparing literals makes different
// spellings of one value equal: "1.5" and "1.50" pass through the same currency conversion. The
// order is fixed, so two results can be compared position by position.
std::vector<std::pair<std::string, std::string>> CTableRate::ShiftColumns(
    const RateShiftValues& Values) {
    std::vector<std::pair<std::string, std::string>> columns{
        {"RateValue", Number(Values.RateValue.ToDouble())},
        {"Description", Text(Values.Description)}};
    for (std::size_t i = 0; i < Values.Flags.size(); ++i)
        columns.emplace_back("RateValue" + std::to_string(i + 1), Text(Values.Flags[i]));
    columns.insert(columns.end(), {{"EffDate", DateLiteral(Values.EffDate)},
                                   {"TermDate", DateLiteral(Values.TermDate)},
                                   {"Comments", Text(Values.Comments)}});
    return columns;
}

// Saves only the columns that differ between `ReadList` and `RateShiftList`, so another user's
// changes to other columns survive. The two lists are paired by row number: both must hold at
// least `RateShiftListCnt` rows, with the shifts in the same order.
bool CTableRate::UpdateRateShiftListChanges(const vb::Variant& ReadList,
                                            const vb::Variant& RateShiftList,
                                            long RateShiftListCnt) {
    if (!CheckReferences()) return false;
    if (RateShiftListCnt <= 0) return true;
    std::vector<ShiftRow> read, rows;
    if (!Guarded(false, [&] {
            read = ShiftRows(ReadList, RateShiftListCnt);
            rows = ShiftRows(RateShiftList, RateShiftListCnt);
            return true;
        }))
        return false;
    bool codeStored = false;
    // Shifts must not be saved for a rate code deleted in the meantime. Only the first row is
    // asked, so the list is expected to belong to one code; the count test above makes sure that
    // row exists.
    if (!Guarded(false, [&] {
            codeStored = !Query("SELECT RateCode FROM " + Name(Rate) + " WHERE RateTable=" +
                                Text(rows[0][1]) + " AND RateCode=" + Text(rows[0][2]))
                              ->Eof();
            return true;
        }))
        return false;
    if (!codeStored) return RateCodeGone(rows[0][1], rows[0][2]);
    // Sent through the same conversions as the rows read, so that the comparison below is one of
    // equal forms.
    const auto notStored = ShiftColumns(ShiftRowValues(NotStoredRow()));
    // The shift that stopped the save. 0 can mean none because only the shifts 2 to 9 get that
    // far.
    long removed = 0;
    const bool done = Guarded(false, [&] {
        // All rows or none: a refused or failing row leaves the shifts as they were.
        ado::Transaction tx(*conn_);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const ShiftRow& row = rows[i];
            long shift = 0;
            if (!ShiftNumber(row[3], shift) || shift < 2 || shift > 9) continue;
            const auto before = ShiftColumns(ShiftRowValues(read[i]));
            const auto after = ShiftColumns(ShiftRowValues(row));
            CChangedColumns changes;
            for (std::size_t c = 0; c < after.size(); ++c)
                changes.Compare(after[c].first, before[c].second, after[c].second);
            // Without changes the write only counts the shift's row.
            const long matched =
                changes.Write(*conn_, Name(RateShift),
                              "RateTable=" + Text(row[1]) + " AND RateCode=" + Text(row[2]) +
                                  " AND ShiftCode=" + Text(row[3]));
            // Must come before the count is judged, or a failed write could pass for a missing
            // row.
            if (!NoProviderError()) return false;
            if (matched != 0) continue;
            // Not stored now. A shift read with values of its own was stored
            // and another administrator removed it: left alone here it stays
            // removed, changed here the save is refused. A shift read with the
            // values of none is added, as every shift not stored yet.
            if (before != notStored) {
                // Example: a shift read with RateValue 5 and now missing is skipped if it still
                // says 5, but refused if the user made it 6.
                if (after == before) continue;
                removed = shift;
                return false;
            }
            // Adds the full row, not only the changed columns, since there is no stored row to
            // complete them.
            if (!AddRateShift(row[1], row[2], row[3], ShiftRowValues(row))) return false;
        }
        tx.commit();
        return true;
    });
    // The refusal is made after the guarded block, when leaving it has already ended the
    // transaction.
    if (removed != 0) return ShiftChangedMeanwhile(rows[0][1], rows[0][2], removed, "removed");
    return done;
}

// Deletes every shift row of the code, whatever its number, without comparing it with an earlier
// reading.
bool CTableRate::RemoveAllRateShiftsFromRateCode(const std::string& RateTable,
                                                 const std::string& RateCode) {
    if (!CheckReferences()) return false;
    return Guarded(false, [&] {
        Execute("DELETE FROM " + Name(RateShift) + " WHERE RateTable=" + Text(RateTable) +
                " AND RateCode=" + Text(RateCode));
        return NoProviderError();
    });
}

// Deletes the shifts only if those stored still have the values the caller read. A shift added
// since then is compared with the defaults and so stops the deletion unless it holds just those; a
// shift removed since then does not.
bool CTableRate::RemoveAllRateShiftsAsRead(const std::string& RateTable,
                                           const std::string& RateCode, const vb::Variant& ReadList,
                                           long ReadCnt) {
    if (!CheckReferences()) return false;
    std::vector<ShiftRow> read;
    if (!Guarded(false, [&] {
            read = ShiftRows(ReadList, ReadCnt);
            return true;
        }))
        return false;
    // The values of a shift as read: those of its row of the list, or, for a
    // shift the list does not hold, the values of a shift not stored.
    const auto readValues = [&](long shift) {
        // Matched by shift code, so the order of the rows in the list does not matter here.
        for (const ShiftRow& row : read) {
            long n = 0;
            if (ShiftNumber(row[3], n) && n == shift) return ShiftRowValues(row);
        }
        return ShiftRowValues(NotStoredRow());
    };
    // Set just before the block is left without a commit; 0 means that no shift differed.
    long changed = 0;
    const bool done = Guarded(false, [&] {
        const std::string code =
            " WHERE RateTable=" + Text(RateTable) + " AND RateCode=" + Text(RateCode);
        ado::Transaction tx(*conn_);
        // Writing first takes the write lock (SQLite) or the rows' locks
        // (PostgreSQL) before the shifts are compared with those read.
        Execute("UPDATE " + Name(RateShift) + " SET RateValue=RateValue" + code);
        for (auto rs = Query("SELECT * FROM " + Name(RateShift) + code + " ORDER BY ShiftCode");
             !rs->Eof(); rs->MoveNext()) {
            long shift = 0;
            // Rows outside 2 to 9 never appear in the list and so cannot be compared, but the
            // DELETE below removes them too.
            if (!ShiftNumber(Trimmed(*rs, "ShiftCode"), shift) || shift < 2 || shift > 9) continue;
            // Both sides take the same path from text to literal, so a mere difference in spelling
            // does not count as a change.
            if (ShiftColumns(ShiftRowValues(StoredShiftRow(*rs))) !=
                ShiftColumns(readValues(shift))) {
                changed = shift;
                return false;
            }
        }
        // Reached only after all rows were compared, and in the same transaction, so that the
        // locks taken above still hold.
        Execute("DELETE FROM " + Name(RateShift) + code);
        if (!NoProviderError()) return false;
        tx.commit();
        return true;
    });
    if (changed != 0) return ShiftChangedMeanwhile(RateTable, RateCode, changed, "changed");
    return done;
}

// The codes are trimmed because CHAR columns pad them with blanks, which would show inside the
// quotes.
bool CTableRate::ShiftChangedMeanwhile(const std::string& RateTable, const std::string& RateCode,
                                       long Shift, const char* What) {
    return Refuse("Shift " + std::to_string(Shift) + " of rate code '" + vb::Trim(RateCode) +
                  "' of rate table '" + vb::Trim(RateTable) + "' was " + What +
                  " by another administrator.");
}

// `Shift` is compared as text and not checked for its range, so rows outside 2 to 9 can be deleted
// as well.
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

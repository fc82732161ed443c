/*
 * Reads and writes the bill engine's settings as typed values over the text lines of the base
 * class. Settings with one line each go through `GetKeywordValue` and `SetKeywordValue`, while
 * define fields and include/exclude records can repeat and are read from and written to `Lines()`
 * directly. This class keeps no copy of a setting: each getter parses the text again, so it sees
 * what an earlier setter wrote. For the repeated records a setter takes the full set of rows, and
 * an existing record without a row is dropped.
 */
#include "processing/CControlFileBill.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "processing/CControlFileAcct.h"
#include "vb/Strings.h"

namespace tavo {

namespace {

CControlFile::Rules BillRules() {
    CControlFile::Rules rules;
    rules.fileName = "BillCntl.txt";
    rules.defaultLines = {"PROCESS TAVO DETAIL RECORDS", "DEFINE J1 1 1"};
    return rules;
}

// Text that does not convert reads as 0, the same as a written 0. The setters of the two settings
// read through here write a number only above 0, so callers can take 0 as "not set".
long NumberOrZero(const std::string& value) {
    long number = 0;
    return ControlFileLong(value, number) ? number : 0;
}

// The test is case-sensitive and looks at the J after exactly one blank, so "DEFINE JOB 1 8"
// counts as a break field just as "DEFINE J1 1 1" does. A line shorter than the compared text is
// no problem, as `compare` then uses what there is.
bool IsDefineFieldLine(const std::string& line) {
    return line.compare(0, 6, "DEFINE") == 0 && line.compare(0, 8, "DEFINE J") != 0;
}

/// A define field as read from its line: the numbers when they convert.
struct DefineField {
    std::string identifier;
    // Empty when the text is no number, which keeps such a line distinct from one that holds 0,
    // both in the array handed out and when a stored line is compared with a wanted row.
    std::optional<long> offset, length;
    std::string description;
    bool operator==(const DefineField&) const = default;
};

/// A define-field line with its identifier, offset and length, read as a
/// row; false for any other line (a break field's, one of fewer parts).
bool ReadDefineField(const std::string& line, DefineField& field) {
    if (!IsDefineFieldLine(line)) return false;
    // Any number of blanks after the keyword is skipped. With nothing after it, the split gives
    // one empty part and the line is refused by the size test below.
    const std::size_t start = line.find_first_not_of(' ', 6);
    const std::vector<std::string> parts =
        SplitAt(start == std::string::npos ? std::string() : line.substr(start), ' ');
    if (parts.size() < 3) return false;
    std::string description;
    // `SplitAt` keeps empty parts, so runs of blanks inside the description can be restored: "/a
    // b/" arrives as "/a", "" and "b/", grows to "/a " at the empty part and ends as "/a  b/"
    // again.
    for (std::size_t i = 3; i < parts.size(); ++i) {
        if (parts[i].empty()) {
            description += ' ';
        } else {
            if (!description.empty()) description += ' ';
            description += parts[i];
        }
    }
    // One slash is taken off each end, the last one only if there was a first. "/text/" gives
    // "text", "//" gives an empty description, and text without a leading slash stays whole.
    if (!description.empty() && description.front() == '/') {
        description.erase(0, 1);
        if (!description.empty() && description.back() == '/') description.pop_back();
    }
    field.identifier = parts[0];
    long number = 0;
    field.offset.reset();
    field.length.reset();
    if (ControlFileLong(parts[1], number)) field.offset = number;
    if (ControlFileLong(parts[2], number)) field.length = number;
    field.description = std::move(description);
    return true;
}

/// The longest run of equal texts that `a` and `b` hold in the same order,
/// as pairs of their indexes, in order.
std::vector<std::pair<std::size_t, std::size_t>> CommonOrder(const std::vector<std::string>& a,
                                                             const std::vector<std::string>& b) {
    // longest[i][j]: the length of the longest such run of a[i..] and b[j..].
    std::vector<std::vector<std::size_t>> longest(a.size() + 1,
                                                  std::vector<std::size_t>(b.size() + 1));
    // Filled from the ends backwards because each cell needs its neighbours at i + 1 and j + 1.
    // The extra row and column stay 0 and stand for an exhausted list. Time and memory grow with
    // the product of the two sizes.
    for (std::size_t i = a.size(); i-- > 0;)
        for (std::size_t j = b.size(); j-- > 0;)
            longest[i][j] = a[i] == b[j] ? longest[i + 1][j + 1] + 1
                                         : std::max(longest[i + 1][j], longest[i][j + 1]);
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    std::size_t i = 0, j = 0;
    // Walks forward along a best path, and on a tie skips the entry of `a`. For a = AB, CD, EF and
    // b = CD, AB, EF both ways promise 2, so AB is skipped and the pairs are (1,0) and (2,2). Both
    // indexes rise strictly from pair to pair, which `SetField_DefineField` relies on when it
    // subtracts them.
    while (i < a.size() && j < b.size()) {
        if (a[i] == b[j]) {
            pairs.emplace_back(i++, j++);
        } else if (longest[i + 1][j] >= longest[i][j + 1]) {
            ++i;
        } else {
            ++j;
        }
    }
    return pairs;
}

bool IsIncludeExcludeLine(const std::string& line) {
    return line.compare(0, 7, "INCLUDE") == 0 || line.compare(0, 7, "EXCLUDE") == 0;
}

}  // namespace

CControlFileBill::CControlFileBill() : CControlFile(BillRules()) {}

// The value must equal the word exactly, letter case included; any other text reads as false.
bool CControlFileBill::WordFlag(const char* keyword, const char* word) const {
    return GetKeywordValue(keyword) == word;
}

// False is stored by removing the line, not by writing an opposite word such as "OFF".
void CControlFileBill::SetWordFlag(const char* keyword, const char* word, bool value) {
    SetKeywordValue(keyword, value ? word : "");
}

void CControlFileBill::GetField_AccountingPeriod(long& Value) const {
    Value = NumberOrZero(GetKeywordValue("ACCOUNTING PERIOD ="));
}

void CControlFileBill::SetField_AccountingPeriod(long Value) {
    SetKeywordValue("ACCOUNTING PERIOD =", Value > 0 ? std::to_string(Value) : "");
}

void CControlFileBill::GetField_DefaultCloseDay(long& Value) const {
    Value = NumberOrZero(GetKeywordValue("DEFAULT CLOSE DAY ="));
}

// Written with at least two digits, so 5 becomes "05"; 0 or less removes the line. The buffer has
// room for the longest 64-bit `long` with its sign.
void CControlFileBill::SetField_DefaultCloseDay(const long& Value) {
    char text[24];
    std::snprintf(text, sizeof text, "%02ld", Value);
    SetKeywordValue("DEFAULT CLOSE DAY =", Value > 0 ? text : "");
}

void CControlFileBill::GetField_BackLoadData(bool& Value) const {
    Value = WordFlag("BACKLOAD", "DATA");
}
void CControlFileBill::SetField_BackLoadData(bool Value) {
    SetWordFlag("BACKLOAD", "DATA", Value);
}
void CControlFileBill::GetField_ClientSearch(bool& Value) const {
    Value = WordFlag("CLIENT SEARCH", "ON");
}
void CControlFileBill::SetField_ClientSearch(bool Value) {
    SetWordFlag("CLIENT SEARCH", "ON", Value);
}
void CControlFileBill::GetField_DynamicClientAdd(bool& Value) const {
    Value = WordFlag("DYNAMIC CLIENT ADD", "ON");
}
void CControlFileBill::SetField_DynamicClientAdd(bool Value) {
    SetWordFlag("DYNAMIC CLIENT ADD", "ON", Value);
}
void CControlFileBill::GetField_NormalizeCPUValues(bool& Value) const {
    Value = WordFlag("NORMALIZE CPU", "VALUES");
}
void CControlFileBill::SetField_NormalizeCPUValues(bool Value) {
    SetWordFlag("NORMALIZE CPU", "VALUES", Value);
}
void CControlFileBill::GetField_PrintProrationReport(bool& Value) const {
    Value = WordFlag("PRINT PRORATION", "REPORT");
}
void CControlFileBill::SetField_PrintProrationReport(bool Value) {
    SetWordFlag("PRINT PRORATION", "REPORT", Value);
}
void CControlFileBill::GetField_UseShiftCodes(bool& Value) const {
    Value = WordFlag("USE SHIFT", "CODES");
}
void CControlFileBill::SetField_UseShiftCodes(bool Value) {
    SetWordFlag("USE SHIFT", "CODES", Value);
}

void CControlFileBill::GetField_Process(std::string& Value) const {
    Value = GetKeywordValue("PROCESS");
}
// Stored in capitals, unlike the test character below, which keeps its letter case.
void CControlFileBill::SetField_Process(const std::string& Value) {
    SetKeywordValue("PROCESS", vb::UCase(Value));
}
void CControlFileBill::GetField_TestCharacter(std::string& Value) const {
    Value = GetKeywordValue("TEST");
}
void CControlFileBill::SetField_TestCharacter(const std::string& Value) {
    SetKeywordValue("TEST", Value);
}

// The arguments keep their earlier contents when there is no value, so the caller should set them
// beforehand.
void CControlFileBill::GetField_DateSelection(std::string& StartDateValue,
                                              std::string& EndDateValue) const {
    ReadDateSelection(GetKeywordValue("DATE SELECTION"), StartDateValue, EndDateValue);
}

void CControlFileBill::SetField_DateSelection(const std::string& StartDateValue,
                                              const std::string& EndDateValue) {
    SetKeywordValue("DATE SELECTION", DateSelectionValue(StartDateValue, EndDateValue));
}

void CControlFileBill::GetField_ReportDate(std::string& StartDateValue,
                                           std::string& EndDateValue) const {
    // Cleared first because `ReadDateSelection` leaves both untouched for a missing value; here
    // the caller then gets two empty strings.
    StartDateValue.clear();
    EndDateValue.clear();
    const std::string value = GetKeywordValue("REPORT DATE");
    // This phrase stands in place of dates and is recognised in any letter case. It has to be
    // tested before the date parsing, and is returned in capitals as the start with an empty end.
    if (vb::UCase(value) == "USE DETAIL DATES") {
        StartDateValue = "USE DETAIL DATES";
        return;
    }
    ReadDateSelection(value, StartDateValue, EndDateValue);
}

void CControlFileBill::SetField_ReportDate(const std::string& StartDateValue,
                                           const std::string& EndDateValue) {
    SetKeywordValue("REPORT DATE", DateSelectionValue(StartDateValue, EndDateValue));
}

void CControlFileBill::GetField_Prorate(std::string& ProrateType, long& Value) const {
    ProrateType.clear();
    Value = 0;
    // RESOURCES is tried first, so it wins if both lines hold a number. A line whose value does
    // not convert is passed over as if it were absent.
    for (const char* type : {"RESOURCES", "MONEY"}) {
        long count = 0;
        if (!ControlFileLong(GetKeywordValue(std::string("PRORATE ") + type), count)) continue;
        // The count handed out is always 1 to 128: 64 stays 64, while 0, -3 and 200 all become
        // 128.
        Value = (count <= 0 || count > 128) ? 128 : count;
        ProrateType = type;
        return;
    }
}

void CControlFileBill::SetField_Prorate(const std::string& ProrateType, long Value) {
    // Both lines go before one is written, so the two types cannot stand side by side. An unknown
    // type therefore ends with no proration line at all.
    SetKeywordValue("PRORATE RESOURCES", "");
    SetKeywordValue("PRORATE MONEY", "");
    const std::string type = vb::UCase(ProrateType);
    if (type != "MONEY" && type != "RESOURCES") return;
    // The range is not clamped here as it is on reading: a count of 200 writes no line.
    SetKeywordValue("PRORATE " + type, (Value >= 1 && Value <= 128) ? std::to_string(Value) : "");
}

void CControlFileBill::GetField_DefineBreakField(long& J1Offset, long& J1Length, long& J2Length,
                                                 long& J3Length, long& J4Length, long& J5Length,
                                                 long& J6Length, long& J7Length, long& J8Length,
                                                 long& J9Length) const {
    long* lengths[] = {&J1Length, &J2Length, &J3Length, &J4Length, &J5Length,
                       &J6Length, &J7Length, &J8Length, &J9Length};
    // Everything starts at 0, so a break field with no usable line reports length 0, and the
    // offset is 0 when J1 has none.
    J1Offset = 0;
    for (long* length : lengths) *length = 0;
    for (int n = 1; n <= 9; ++n) {
        const std::vector<std::string> parts =
            SplitAt(GetKeywordValue("DEFINE J" + std::to_string(n)), ' ');
        if (parts.size() < 2) continue;
        // Only J1's offset is handed out; those on the J2 to J9 lines are ignored. An offset that
        // is unreadable or below 1 becomes 1.
        if (n == 1) {
            long offset = 0;
            if (!ControlFileLong(parts[0], offset) || offset <= 0) offset = 1;
            J1Offset = offset;
        }
        long length = 0;
        if (ControlFileLong(parts[1], length)) *lengths[n - 1] = length;
    }
}

void CControlFileBill::SetField_DefineBreakField(long J1Offset, long J1Length, long J2Length,
                                                 long J3Length, long J4Length, long J5Length,
                                                 long J6Length, long J7Length, long J8Length,
                                                 long J9Length) {
    const long lengths[] = {J1Length, J2Length, J3Length, J4Length, J5Length,
                            J6Length, J7Length, J8Length, J9Length};
    for (int n = 1; n <= 9; ++n) {
        const long length = lengths[n - 1];
        // Every line written carries J1's offset, and a length of 0 removes that level's line.
        // Offset 1 with lengths 2, 3 and then zeros leaves "DEFINE J1 1 2" and "DEFINE J2 1 3".
        SetKeywordValue("DEFINE J" + std::to_string(n),
                        length != 0 ? std::to_string(J1Offset) + " " + std::to_string(length) : "");
    }
}

void CControlFileBill::GetField_DefineField(long& FieldCnt, vb::Variant& FieldInfo) const {
    FieldCnt = 0;
    FieldInfo = vb::Variant();
    std::vector<DefineField> fields;
    for (const std::string& line : Lines()) {
        DefineField field;
        if (ReadDefineField(line, field)) fields.push_back(std::move(field));
    }
    // With no rows `FieldInfo` stays an empty Variant and not an array of size 0, so callers must
    // check the count before they index it.
    if (fields.empty()) return;
    FieldCnt = static_cast<long>(fields.size());
    vb::VariantArray array({{1, 4}, {1, FieldCnt}});
    for (long k = 1; k <= FieldCnt; ++k) {
        const DefineField& field = fields[k - 1];
        array.At(1, k) = field.identifier;
        // The array's Long is 32 bits wide, hence the cast. An element whose text was no number is
        // left unassigned.
        if (field.offset) array.At(2, k) = static_cast<int32_t>(*field.offset);
        if (field.length) array.At(3, k) = static_cast<int32_t>(*field.length);
        array.At(4, k) = field.description;
    }
    FieldInfo = vb::Variant(std::move(array));
}

void CControlFileBill::SetField_DefineField(long FieldCnt, const vb::Variant& FieldInfo) {
    // The rows to write: a row whose offset and length are both 0 has no line.
    std::vector<std::string> rowIds, rowLines;
    for (long k = 1; k <= FieldCnt; ++k) {
        // Fetched inside the loop so that a count of 0 never touches `FieldInfo`, which then need
        // not hold an array.
        const vb::VariantArray& info = FieldInfo.Array();
        const std::string identifier = vb::NzStr(info.At(1, k));
        const std::string offset = vb::NzStr(info.At(2, k));
        const std::string length = vb::NzStr(info.At(3, k));
        long offsetNumber = 0, lengthNumber = 0;
        ControlFileLong(offset, offsetNumber);
        ControlFileLong(length, lengthNumber);
        // Both must be 0 for the row to be dropped; offset 0 with length 5 is still written. A
        // dropped row enters neither list, so `rowIds` and `rowLines` keep matching indexes.
        if (offsetNumber == 0 && lengthNumber == 0) continue;
        rowIds.push_back(identifier);
        rowLines.push_back("DEFINE " + identifier + " " + offset + " " + length + " /" +
                           vb::NzStr(info.At(4, k)) + "/");
    }
    // The lines read as rows, in file order; every other line stays as it is.
    std::vector<std::string>& lines = Lines();
    // `at[n]` is the position in `lines` of the n-th define line, and `lineIds[n]` its identifier.
    // These positions must stay valid until the rebuild at the end, so nothing is inserted or
    // erased before then.
    std::vector<std::size_t> at;
    std::vector<std::string> lineIds;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        DefineField field;
        if (!ReadDefineField(lines[i], field)) continue;
        at.push_back(i);
        lineIds.push_back(field.identifier);
    }
    // Rows and lines of one identifier, in the order of both, keep their
    // lines; between two such pairs the rows take the lines there in turn, a
    // line left over goes and a row left over follows the last line used (or
    // comes before the next pair's line; at the end of the file when no line
    // is read as a row).
    std::vector<std::vector<std::string>> before(lines.size()), after(lines.size());
    std::vector<std::string> atEnd;
    // Compares by content, so a line that differs from the row only in the blanks after "DEFINE"
    // is not rewritten.
    auto put = [&lines, &rowLines](std::size_t line, std::size_t row) {
        DefineField stored, wanted;
        ReadDefineField(lines[line], stored);
        ReadDefineField(rowLines[row], wanted);
        // A line that reads as the row stays as it is written.
        if (!(stored == wanted)) lines[line] = rowLines[row];
    };
    std::vector<std::pair<std::size_t, std::size_t>> kept = CommonOrder(lineIds, rowIds);
    // A closing pair one past both ends lets the loop also handle what follows the last real
    // match. It names no line, which is why `keptLine` is checked against `at.size()` before use.
    kept.emplace_back(at.size(), rowIds.size());
    std::size_t nextLine = 0, nextRow = 0;
    // With lines AB, CD, EF and rows CD, AB, EF the pairs are (1,0), (2,2) and the closing (3,3).
    // The first round marks line AB deleted and keeps CD; the second has row AB left over, queues
    // it after CD and keeps EF. The result is CD, AB, EF with two lines untouched if their
    // contents agree.
    for (const auto& [keptLine, keptRow] : kept) {
        const std::size_t paired = std::min(keptLine - nextLine, keptRow - nextRow);
        for (std::size_t t = 0; t < paired; ++t) put(at[nextLine + t], nextRow + t);
        // Marked instead of erased, since erasing would shift the positions held in `at`.
        for (std::size_t l = nextLine + paired; l < keptLine; ++l) lines[at[l]] = DeletedMarker;
        std::vector<std::string>* rest = &atEnd;
        if (paired > 0)
            rest = &after[at[nextLine + paired - 1]];
        else if (nextLine > 0)
            rest = &after[at[nextLine - 1]];
        else if (keptLine < at.size())
            rest = &before[at[keptLine]];
        for (std::size_t r = nextRow + paired; r < keptRow; ++r) rest->push_back(rowLines[r]);
        if (keptLine < at.size()) put(at[keptLine], keptRow);
        nextLine = keptLine + 1;
        nextRow = keptRow + 1;
    }
    // New rows were only queued by old position, so they are merged here in one pass: those before
    // a line, the line itself, then those after it. The old lines are moved from and must not be
    // read again until the new list replaces them.
    std::vector<std::string> written;
    written.reserve(lines.size() + rowLines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        written.insert(written.end(), before[i].begin(), before[i].end());
        written.push_back(std::move(lines[i]));
        written.insert(written.end(), after[i].begin(), after[i].end());
    }
    written.insert(written.end(), atEnd.begin(), atEnd.end());
    lines = std::move(written);
}

void CControlFileBill::GetField_IncludeExclude(long& FieldCnt, vb::Variant& FieldInfo) const {
    FieldCnt = 0;
    FieldInfo = vb::Variant();
    std::vector<std::vector<std::string>> records;
    for (const std::string& line : Lines()) {
        if (!IsIncludeExcludeLine(line)) continue;
        const std::vector<std::string> parts = SplitAt(line, ' ');
        // Records with fewer than four parts are left out of the result, and parts beyond the
        // fourth are ignored.
        if (parts.size() < 4) continue;
        records.push_back({line.substr(0, 7), parts[1], parts[2], parts[3]});
    }
    if (records.empty()) return;
    FieldCnt = static_cast<long>(records.size());
    vb::VariantArray array({{1, 4}, {1, FieldCnt}});
    for (long k = 1; k <= FieldCnt; ++k)
        for (long i = 1; i <= 4; ++i) array.At(i, k) = records[k - 1][i - 1];
    FieldInfo = vb::Variant(std::move(array));
}

void CControlFileBill::SetField_IncludeExclude(long FieldCnt, const vb::Variant& FieldInfo) {
    // Replaces the whole set: lines too short for the getter go as well, and the new records are
    // appended at the end of the file in row order, wherever the old ones stood.
    DeleteLinesWhere(IsIncludeExcludeLine);
    for (long k = 1; k <= FieldCnt; ++k) {
        const vb::VariantArray& info = FieldInfo.Array();
        // The getter splits at each blank, so the identifier and the low value must be non-empty
        // and free of blanks to come back in their own columns.
        Lines().push_back(vb::NzStr(info.At(1, k)) + " " + vb::NzStr(info.At(2, k)) + " " +
                          vb::NzStr(info.At(3, k)) + " " + vb::NzStr(info.At(4, k)));
    }
}

}  // namespace tavo

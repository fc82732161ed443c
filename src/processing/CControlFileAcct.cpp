/*
 * Translates the account control file's settings to and from its keyword lines. The getters split
 * the value text that the base class finds and fall back to fixed values when it is absent or
 * malformed; the setters build the text and replace, append or delete the line. All this happens
 * in memory, and the base class does the loading and saving. Numbered fields are one line each,
 * with the number as part of the keyword, and the remove methods delete such a family by its
 * common beginning.
 */
#include "processing/CControlFileAcct.h"

#include "vb/Strings.h"

namespace tavo {

namespace {

// `ignoreCase` covers the keywords only; a getter that accepts its value in either case has to
// convert it itself. The default lines are what a load gives when the file does not exist.
CControlFile::Rules AcctRules() {
    CControlFile::Rules rules;
    rules.fileName = "AcctCntl.txt";
    rules.ignoreCase = true;
    rules.commaJoinsValue = true;
    rules.defaultLines = {"PROCESS TAVO RESOURCE RECORDS", "VERIFY DATA ON"};
    return rules;
}

// Days count from 1 for Sunday to 7 for Saturday. Other numbers give "", which makes the shift
// getter return no shifts and the setter do nothing.
std::string DayName(long dayIdx) {
    static const char* const names[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT"};
    return (dayIdx >= 1 && dayIdx <= 7) ? names[dayIdx - 1] : "";
}

// Works by position and checks nothing: "20240131" becomes "01/31/2024".
std::string MmDdYyyy(const std::string& yyyymmdd) {
    return vb::Mid(yyyymmdd, 5, 2) + "/" + vb::Mid(yyyymmdd, 7, 2) + "/" + vb::Left(yyyymmdd, 4);
}

// Each end is handled separately and loses at most one quote, so "'AB" also gives "AB" and inner
// quotes stay.
std::string StripOneQuotePair(std::string text) {
    if (!text.empty() && text.front() == '\'') text.erase(0, 1);
    if (!text.empty() && text.back() == '\'') text.pop_back();
    return text;
}

}  // namespace

// Empty parts are kept, so positions stay meaningful: "5,3," gives "5", "3" and "". Even an empty
// text gives one part, so the first element may be used without a check.
std::vector<std::string> SplitAt(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// The arguments change only as far as the value has parts: an empty value leaves both alone, a
// single word sets just the start. Callers must therefore empty them first. A leading digit marks
// a pair of dates, so "20240101 20240131" gives "01/01/2024" and "01/31/2024"; other pairs are
// taken over as they are.
void ReadDateSelection(const std::string& value, std::string& StartDateValue,
                       std::string& EndDateValue) {
    if (value.empty()) return;
    const std::vector<std::string> parts = SplitAt(value, ' ');
    if (parts.size() == 1) {
        StartDateValue = parts[0];
        return;
    }
    if (!parts[0].empty() && parts[0][0] >= '0' && parts[0][0] <= '9') {
        StartDateValue = MmDdYyyy(parts[0]);
        EndDateValue = MmDdYyyy(parts[1]);
    } else {
        StartDateValue = parts[0];
        EndDateValue = parts[1];
    }
}

// Two empty values give "", which makes `SetKeywordValue` delete the line. A start alone is
// returned without a blank after it, so that it reads back as one part.
std::string DateSelectionValue(const std::string& StartDateValue, const std::string& EndDateValue) {
    if (StartDateValue.empty() && EndDateValue.empty()) return {};
    if (EndDateValue.empty()) return StartDateValue;
    return StartDateValue + " " + EndDateValue;
}

CControlFileAcct::CControlFileAcct() : CControlFile(AcctRules()) {}

void CControlFileAcct::GetField_DateSelection(std::string& StartDateValue,
                                              std::string& EndDateValue) const {
    ReadDateSelection(GetKeywordValue("DATE SELECTION"), StartDateValue, EndDateValue);
}

void CControlFileAcct::SetField_DateSelection(const std::string& StartDateValue,
                                              const std::string& EndDateValue) {
    SetKeywordValue("DATE SELECTION", DateSelectionValue(StartDateValue, EndDateValue));
}

void CControlFileAcct::GetField_ExceptionFileProcessing(bool& Value) const {
    Value = GetKeywordValue("EXCEPTION FILE PROCESSING") == "ON";
}

void CControlFileAcct::SetField_ExceptionFileProcessing(bool Value) {
    // Off is stored by deleting the line, which the getter reads as false.
    SetKeywordValue("EXCEPTION FILE PROCESSING", Value ? "ON" : "");
}

// The keyword alone switches the conversion on, whatever follows it; the sorted flag needs the
// exact text "INPUT IS SORTED".
void CControlFileAcct::GetField_AccountCodeConversion(bool& EnabledFlag, bool& SortedFlag) const {
    bool found = false;
    const std::string value = GetKeywordValue("ACCOUNT CODE CONVERSION", &found);
    EnabledFlag = found;
    SortedFlag = found && value == "INPUT IS SORTED";
}

void CControlFileAcct::SetField_AccountCodeConversion(bool EnabledFlag, bool SortedFlag) {
    if (EnabledFlag && SortedFlag)
        SetKeywordValue("ACCOUNT CODE CONVERSION", "INPUT IS SORTED");
    else if (EnabledFlag)
        SetKeywordValue("ACCOUNT CODE", "CONVERSION");
    else
        SetKeywordValue("ACCOUNT CODE CONVERSION", "");
}

void CControlFileAcct::GetField_WriteXSRPlusFile(bool& EnabledFlag) const {
    // Only the presence of the line counts, so the returned value is dropped.
    GetKeywordValue("WRITE XSRPLUS", &EnabledFlag);
}

void CControlFileAcct::SetField_WriteXSRPlusFile(bool EnabledFlag) {
    // "FILE" is passed as the value because an empty one would delete the line.
    if (EnabledFlag)
        SetKeywordValue("WRITE XSRPLUS", "FILE");
    else
        SetKeywordValue("WRITE XSRPLUS FILE", "");
}

// The results are reset first, so an absent line or one without exactly three parts gives "", 0
// and 0. "A,0,8" gives "A", 0 and 8; a part that is no number becomes 0 while the identifier is
// kept.
void CControlFileAcct::GetIdentifiedField(const std::string& keyword, std::string& Identifier,
                                          long& Offset, long& Length) const {
    Identifier.clear();
    Offset = 0;
    Length = 0;
    const std::string value = GetKeywordValue(keyword);
    if (value.empty()) return;
    const std::vector<std::string> parts = SplitAt(value, ',');
    if (parts.size() != 3) return;
    Identifier = parts[0];
    if (!ControlFileLong(parts[1], Offset)) Offset = 0;
    if (!ControlFileLong(parts[2], Length)) Length = 0;
}

void CControlFileAcct::GetField_AccountField(long FieldNum, std::string& Identifier, long& Offset,
                                             long& Length) const {
    // The comma closes the number, so field 1 does not match the line of field 10.
    GetIdentifiedField("ACCOUNT FIELD" + std::to_string(FieldNum) + ",", Identifier, Offset,
                       Length);
}

void CControlFileAcct::SetField_AccountField(long FieldNum, const std::string& Identifier,
                                             long Offset, long Length) {
    SetKeywordValue("ACCOUNT FIELD" + std::to_string(FieldNum) + ",",
                    Identifier + "," + std::to_string(Offset) + "," + std::to_string(Length));
}

void CControlFileAcct::GetField_IncludeField(long FieldNum, std::string& Identifier, long& Offset,
                                             long& Length) const {
    GetIdentifiedField("INCLUDE FIELD" + std::to_string(FieldNum) + ",", Identifier, Offset,
                       Length);
}

void CControlFileAcct::SetField_IncludeField(long FieldNum, const std::string& Identifier,
                                             long Offset, long Length) {
    SetKeywordValue("INCLUDE FIELD" + std::to_string(FieldNum) + ",",
                    Identifier + "," + std::to_string(Offset) + "," + std::to_string(Length));
}

// -1 marks an absent or unreadable value, which keeps it apart from a real offset of 0.
void CControlFileAcct::GetField_DefineField(long FieldNum, long& Offset, long& Length) const {
    Offset = -1;
    Length = -1;
    std::string value = GetKeywordValue("DEFINE FIELD" + std::to_string(FieldNum));
    if (value.empty()) return;
    // The keyword is looked up without its comma, which may then come back at the front of the
    // value: ",0,8" is read as offset 0 and length 8.
    if (value.front() == ',') value.erase(0, 1);
    const std::vector<std::string> parts = SplitAt(value, ',');
    if (parts.size() != 2) return;
    if (!ControlFileLong(parts[0], Offset)) Offset = -1;
    if (!ControlFileLong(parts[1], Length)) Length = -1;
}

void CControlFileAcct::SetField_DefineField(long FieldNum, long Offset, long Length) {
    SetKeywordValue("DEFINE FIELD" + std::to_string(FieldNum) + ",",
                    std::to_string(Offset) + "," + std::to_string(Length));
}

void CControlFileAcct::GetField_EliminateDuplicateIdentifiers(bool& Value) const {
    Value = vb::UCase(GetKeywordValue("ELIMINATE DUPLICATE")) == "IDENTIFIERS";
}

void CControlFileAcct::SetField_EliminateDuplicateIdentifiers(bool Value) {
    SetKeywordValue("ELIMINATE DUPLICATE", Value ? "IDENTIFIERS" : "");
}

// A line holds either a literal or a position. ",,'ABC'" gives the literal ABC with offset and
// length 0; "5,3," gives offset 5, length 3 and an empty literal. When there is no line, both
// numbers are -1 and `Literal` keeps what the caller passed in.
void CControlFileAcct::GetField_MoveField(long FieldNum, long& Offset, long& Length,
                                          std::string& Literal) const {
    Offset = -1;
    Length = -1;
    const std::string value = GetKeywordValue("DEFINE MOVEFLD" + std::to_string(FieldNum) + ",");
    if (value.empty()) return;
    const std::vector<std::string> parts = SplitAt(value, ',');
    if (parts.size() >= 3 && !parts[2].empty()) {
        Literal = StripOneQuotePair(parts[2]);
        Offset = 0;
        Length = 0;
        return;
    }
    if (!ControlFileLong(parts[0], Offset)) Offset = -1;
    if (parts.size() < 2 || !ControlFileLong(parts[1], Length)) Length = -1;
    Literal.clear();
}

void CControlFileAcct::SetField_MoveField(long FieldNum, long Offset, long Length,
                                          const std::string& Literal) {
    const std::string keyword = "DEFINE MOVEFLD" + std::to_string(FieldNum) + ",";
    // A literal takes precedence, and offset and length are then not stored. Its outer quotes are
    // stripped before new ones are added, so ABC and 'ABC' are stored alike.
    if (!Literal.empty())
        SetKeywordValue(keyword, ",,'" + StripOneQuotePair(Literal) + "'");
    else
        SetKeywordValue(keyword, std::to_string(Offset) + "," + std::to_string(Length) + ",");
}

void CControlFileAcct::GetField_Process(std::string& Value) const {
    Value = GetKeywordValue("PROCESS");
}

void CControlFileAcct::SetField_Process(const std::string& Value) {
    SetKeywordValue("PROCESS", vb::UCase(Value));
}

// "1 0800 2 1600" gives a count of 2 and an array whose first index is 1 for the shift number and
// 2 for the end time. The time stays text, so its leading zero survives. An unknown day, an absent
// line or one without a sound pair gives 0 and an empty Variant.
void CControlFileAcct::GetField_Shift(long DayIdx, long& ShiftCnt, vb::Variant& ShiftInfo) const {
    ShiftCnt = 0;
    ShiftInfo = vb::Variant();
    const std::string day = DayName(DayIdx);
    if (day.empty()) return;
    const std::string value = GetKeywordValue("SHIFT " + day);
    if (value.empty()) return;
    const std::vector<std::string> parts = SplitAt(value, ' ');
    // Only whole pairs of a shift number and an end time are read; a line
    // that is no list of pairs reads as far as its pairs are sound.
    std::vector<std::pair<long, std::string>> shifts;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        long number = 0;
        if (!ControlFileLong(parts[i], number)) break;
        shifts.emplace_back(number, parts[i + 1]);
    }
    if (shifts.empty()) return;
    ShiftCnt = static_cast<long>(shifts.size());
    vb::VariantArray array({{1, 2}, {1, ShiftCnt}});
    for (long k = 1; k <= ShiftCnt; ++k) {
        array.At(1, k) = static_cast<int32_t>(shifts[k - 1].first);
        array.At(2, k) = shifts[k - 1].second;
    }
    ShiftInfo = vb::Variant(std::move(array));
}

// Rows without a shift number are skipped and an empty end time becomes "0000", so the rows (1,
// "0800"), ("", "1200") and (2, "") are stored as "1 0800 2 0000". If no row is left, the day's
// line is deleted.
void CControlFileAcct::SetField_Shift(long DayIdx, long ShiftCnt, const vb::Variant& ShiftInfo) {
    const std::string day = DayName(DayIdx);
    if (day.empty()) return;
    std::string joined;
    for (long k = 1; k <= ShiftCnt; ++k) {
        const std::string number = vb::NzStr(ShiftInfo.Array().At(1, k));
        if (number.empty()) continue;
        std::string endTime = vb::NzStr(ShiftInfo.Array().At(2, k));
        if (endTime.empty()) endTime = "0000";
        if (!joined.empty()) joined += ' ';
        joined += number + " " + endTime;
    }
    SetKeywordValue("SHIFT " + day, joined);
}

void CControlFileAcct::GetField_TestCharacter(std::string& Value) const {
    Value = GetKeywordValue("TEST");
}

void CControlFileAcct::SetField_TestCharacter(const std::string& Value) {
    SetKeywordValue("TEST", Value);
}

void CControlFileAcct::GetField_UppercaseAccountFields(bool& Value) const {
    Value = vb::UCase(GetKeywordValue("UPPERCASE ACCOUNT")) == "FIELDS";
}

void CControlFileAcct::SetField_UppercaseAccountFields(bool Value) {
    SetKeywordValue("UPPERCASE ACCOUNT", Value ? "FIELDS" : "");
}

// Verification is on by default: an absent line reads as true, and only a value other than "ON"
// gives false.
void CControlFileAcct::GetField_VerifyData(bool& Value) const {
    const std::string value = GetKeywordValue("VERIFY DATA");
    Value = value == "ON" || value.empty();
}

void CControlFileAcct::SetField_VerifyData(bool Value) {
    // Off has to be written out, because a deleted line would read as on.
    SetKeywordValue("VERIFY DATA", Value ? "ON" : "OFF");
}

// Tells whether the stored fields are numbered from 0 or from 1. Fields 1 and 2 without a field 0
// give false; fields 0 and 1 give true, as does a file with no field 1 at all.
bool CControlFileAcct::IsDefineFieldZeroRelative() const {
    if (GetKeywordValue("DEFINE FIELD1").empty()) return true;
    return !GetKeywordValue("DEFINE FIELD0").empty();
}

bool CControlFileAcct::IsMoveFieldZeroRelative() const {
    if (GetKeywordValue("DEFINE MOVEFLD1").empty()) return true;
    return !GetKeywordValue("DEFINE MOVEFLD0").empty();
}

// Lines are marked as deleted and keep their place, so fields set afterwards are appended at the
// end of the list.
void CControlFileAcct::RemoveAllStartingWith(const std::string& prefix) {
    DeleteLinesWhere([&](const std::string& line) { return StartsWith(line, prefix); });
}

void CControlFileAcct::RemoveAllAccountFields() {
    RemoveAllStartingWith("ACCOUNT FIELD");
}

// "DEFINE MOVEFLD" lines do not begin with this text, so the move fields stay.
void CControlFileAcct::RemoveAllDefineFields() {
    RemoveAllStartingWith("DEFINE FIELD");
}

void CControlFileAcct::RemoveAllIncludeFields() {
    RemoveAllStartingWith("INCLUDE FIELD");
}

void CControlFileAcct::RemoveAllMoveFields() {
    RemoveAllStartingWith("DEFINE MOVEFLD");
}

}  // namespace tavo

#include "processing/CControlFileBill.h"

#include <cstdio>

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

long NumberOrZero(const std::string& value) {
    long number = 0;
    return ControlFileLong(value, number) ? number : 0;
}

bool IsDefineFieldLine(const std::string& line) {
    return line.compare(0, 6, "DEFINE") == 0 && line.compare(0, 8, "DEFINE J") != 0;
}

bool IsIncludeExcludeLine(const std::string& line) {
    return line.compare(0, 7, "INCLUDE") == 0 || line.compare(0, 7, "EXCLUDE") == 0;
}

}  // namespace

CControlFileBill::CControlFileBill() : CControlFile(BillRules()) {}

bool CControlFileBill::WordFlag(const char* keyword, const char* word) const {
    return GetKeywordValue(keyword) == word;
}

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
void CControlFileBill::SetField_Process(const std::string& Value) {
    SetKeywordValue("PROCESS", vb::UCase(Value));
}
void CControlFileBill::GetField_TestCharacter(std::string& Value) const {
    Value = GetKeywordValue("TEST");
}
void CControlFileBill::SetField_TestCharacter(const std::string& Value) {
    SetKeywordValue("TEST", Value);
}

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
    StartDateValue.clear();
    EndDateValue.clear();
    const std::string value = GetKeywordValue("REPORT DATE");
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
    for (const char* type : {"RESOURCES", "MONEY"}) {
        long count = 0;
        if (!ControlFileLong(GetKeywordValue(std::string("PRORATE ") + type), count)) continue;
        Value = (count <= 0 || count > 128) ? 128 : count;
        ProrateType = type;
        return;
    }
}

void CControlFileBill::SetField_Prorate(const std::string& ProrateType, long Value) {
    SetKeywordValue("PRORATE RESOURCES", "");
    SetKeywordValue("PRORATE MONEY", "");
    const std::string type = vb::UCase(ProrateType);
    if (type != "MONEY" && type != "RESOURCES") return;
    SetKeywordValue("PRORATE " + type, (Value >= 1 && Value <= 128) ? std::to_string(Value) : "");
}

void CControlFileBill::GetField_DefineBreakField(long& J1Offset, long& J1Length, long& J2Length,
                                                 long& J3Length, long& J4Length, long& J5Length,
                                                 long& J6Length, long& J7Length, long& J8Length,
                                                 long& J9Length) const {
    long* lengths[] = {&J1Length, &J2Length, &J3Length, &J4Length, &J5Length,
                       &J6Length, &J7Length, &J8Length, &J9Length};
    J1Offset = 0;
    for (long* length : lengths) *length = 0;
    for (int n = 1; n <= 9; ++n) {
        const std::vector<std::string> parts =
            SplitAt(GetKeywordValue("DEFINE J" + std::to_string(n)), ' ');
        if (parts.size() < 2) continue;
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
        SetKeywordValue("DEFINE J" + std::to_string(n),
                        length != 0 ? std::to_string(J1Offset) + " " + std::to_string(length) : "");
    }
}

void CControlFileBill::GetField_DefineField(long& FieldCnt, vb::Variant& FieldInfo) const {
    FieldCnt = 0;
    FieldInfo = vb::Variant();
    std::vector<std::vector<std::string>> fields;
    for (const std::string& line : Lines()) {
        if (!IsDefineFieldLine(line)) continue;
        const std::size_t start = line.find_first_not_of(' ', 6);
        const std::vector<std::string> parts =
            SplitAt(start == std::string::npos ? std::string() : line.substr(start), ' ');
        if (parts.size() < 3) continue;
        std::string description;
        for (std::size_t i = 3; i < parts.size(); ++i) {
            if (parts[i].empty()) {
                description += ' ';
            } else {
                if (!description.empty()) description += ' ';
                description += parts[i];
            }
        }
        if (!description.empty() && description.front() == '/') {
            description.erase(0, 1);
            if (!description.empty() && description.back() == '/') description.pop_back();
        }
        fields.push_back({parts[0], parts[1], parts[2], description});
    }
    if (fields.empty()) return;
    FieldCnt = static_cast<long>(fields.size());
    vb::VariantArray array({{1, 4}, {1, FieldCnt}});
    for (long k = 1; k <= FieldCnt; ++k) {
        const std::vector<std::string>& field = fields[k - 1];
        array.At(1, k) = field[0];
        long number = 0;
        if (ControlFileLong(field[1], number)) array.At(2, k) = static_cast<int32_t>(number);
        if (ControlFileLong(field[2], number)) array.At(3, k) = static_cast<int32_t>(number);
        array.At(4, k) = field[3];
    }
    FieldInfo = vb::Variant(std::move(array));
}

void CControlFileBill::SetField_DefineField(long FieldCnt, const vb::Variant& FieldInfo) {
    DeleteLinesWhere(IsDefineFieldLine);
    for (long k = 1; k <= FieldCnt; ++k) {
        const vb::VariantArray& info = FieldInfo.Array();
        const std::string identifier = vb::NzStr(info.At(1, k));
        const std::string offset = vb::NzStr(info.At(2, k));
        const std::string length = vb::NzStr(info.At(3, k));
        long offsetNumber = 0, lengthNumber = 0;
        ControlFileLong(offset, offsetNumber);
        ControlFileLong(length, lengthNumber);
        if (offsetNumber == 0 && lengthNumber == 0) {
            SetKeywordValue("DEFINE " + identifier, "");
            continue;
        }
        SetKeywordValue("DEFINE " + identifier,
                        offset + " " + length + " /" + vb::NzStr(info.At(4, k)) + "/");
    }
}

void CControlFileBill::GetField_IncludeExclude(long& FieldCnt, vb::Variant& FieldInfo) const {
    FieldCnt = 0;
    FieldInfo = vb::Variant();
    std::vector<std::vector<std::string>> records;
    for (const std::string& line : Lines()) {
        if (!IsIncludeExcludeLine(line)) continue;
        const std::vector<std::string> parts = SplitAt(line, ' ');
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
    DeleteLinesWhere(IsIncludeExcludeLine);
    for (long k = 1; k <= FieldCnt; ++k) {
        const vb::VariantArray& info = FieldInfo.Array();
        Lines().push_back(vb::NzStr(info.At(1, k)) + " " + vb::NzStr(info.At(2, k)) + " " +
                          vb::NzStr(info.At(3, k)) + " " + vb::NzStr(info.At(4, k)));
    }
}

}  // namespace tavo

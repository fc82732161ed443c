/*
 * Gives each setting of a process definition's control file a typed getter and setter over the
 * keyword lines that the base class keeps in memory. ProcessRules fixes how lines are matched,
 * written and first filled, and the constructor hands those rules to the base. Text settings pass
 * through as they stand, switches are stored as "Yes" or "No", and the password goes through
 * CEncrypt both ways. Setters change only the lines in memory, so SaveFile must follow them; the
 * archive sequence number is the exception, since reading it also changes and saves the file.
 */
#include "processing/CControlFileProcess.h"

#include "utilities/CEncrypt.h"

namespace tavo {

namespace {

// Builds the rule set by value, once for each object constructed. Keywords without a default line
// here, such as DSNUID, DSNPWD, Description and LastArchiveSequenceId, read as "" until a setter
// adds them.
CControlFile::Rules ProcessRules() {
    CControlFile::Rules rules;
    rules.fileName = "ProcessCntl.txt";
    // Needed because "DSN" also begins "DSNUID" and "DSNPWD": with plain prefix matching, a lookup
    // of DSN could return the rest of one of those lines.
    rules.keywordEndsAtBlank = true;
    rules.dropEmptyLines = true;
    // The leading zero makes this octal: read and write for the owner, nothing for group and
    // others.
    rules.newFileMode = 0600;
    // Each entry is a keyword, one blank and its value. AcctOutputDetailFile and BillInputFile
    // both name Detail.txt, so a change to one default usually needs the same change to the other.
    // A switch's default here should also agree with the helper its getter uses, YesOrEmpty for
    // "Yes" and YesOnly for "No"; otherwise a new file and a file lacking the line would read
    // differently.
    rules.defaultLines = {
        "AutoLoadIdentFile Yes",         "AutoLoadSummaryFile Yes",
        "AutoLoadDetailFile Yes",        "AutoLoadResourceFile No",
        "RunTAVOAcct Yes",               "RunTAVOBill Yes",
        "RemoveFilesBeforeProcessing Yes", "RefreshIdentifiersTable Yes",
        "ArchiveProcessFiles No",        "UseBulkLoadInterface Yes",
        "DSN TAVOServer",                "GenerateODBCINF Yes",
        "AcctInputFile CurrentXsr.txt",  "AcctOutputDetailFile Detail.txt",
        "AcctOutputIdentFile Ident.txt", "AcctOutputExceptionFile Exception.txt",
        "BillInputFile Detail.txt",      "BillDetailFile BillDetail.txt",
        "BillSummaryFile BillSummary.txt", "UseAdminDBConnectionInformation Yes",
        "CreateXSRPFile No",             "XSRPFile XSRPFile.txt",
    };
    return rules;
}

// True for "Yes" and for a missing or empty value.
bool YesOrEmpty(const std::string& value) {
    // The comparison is exact, so "yes" or "YES" counts as False, while a file that lacks the
    // keyword gives True.
    return value.empty() || value == "Yes";
}

// Serves the switches that are off by default: a missing line, an empty value or any spelling
// other than "Yes" gives False.
bool YesOnly(const std::string& value) {
    return value == "Yes";
}

}  // namespace

CControlFileProcess::CControlFileProcess() : CControlFile(ProcessRules()) {}

// Not const, unlike the other getters: each call uses up a number and saves the file, along with
// any other changes pending in memory. Call it once per archive and keep the result.
bool CControlFileProcess::GetField_ArchiveSequenceId(long& Value) {
    long stored = 0;
    // A stored 41 gives 42. A missing or non-numeric value gives 1, and so does 2147483647, the
    // largest signed 32-bit number, because the limit is tested before 1 is added.
    Value = (ControlFileLong(GetKeywordValue("LastArchiveSequenceId"), stored) && stored < 2147483647)
                ? stored + 1
                : 1;
    // The line changes before the save, so after a failed save both Value and the line in memory
    // already hold the new number, and the next call counts on from it.
    SetKeywordValue("LastArchiveSequenceId", std::to_string(Value));
    return SaveFile();
}

// The line holds the encrypted form, so the password has to be read here; GetKeywordValue alone
// would return the encrypted text.
void CControlFileProcess::GetField_DSNPWD(std::string& Value) const {
    Value = CEncrypt().DecryptXOR(GetKeywordValue("DSNPWD"));
}

// Must stay the counterpart of GetField_DSNPWD: a change of method on one side only would make
// passwords already stored unreadable.
void CControlFileProcess::SetField_DSNPWD(const std::string& Value) {
    SetKeywordValue("DSNPWD", CEncrypt().EncryptXOR(Value));
}

void CControlFileProcess::GetField_AcctCodeConversionTable(std::string& Value) const {
    Value = GetKeywordValue("AcctCodeConversionTable");
}
// As with the other text setters, an empty Value marks the line deleted instead of storing an
// empty one, and the getter then returns "".
void CControlFileProcess::SetField_AcctCodeConversionTable(const std::string& Value) {
    SetKeywordValue("AcctCodeConversionTable", Value);
}

void CControlFileProcess::GetField_AcctInputFile(std::string& Value) const {
    Value = GetKeywordValue("AcctInputFile");
}
void CControlFileProcess::SetField_AcctInputFile(const std::string& Value) {
    SetKeywordValue("AcctInputFile", Value);
}

void CControlFileProcess::GetField_AcctOutputDetailFile(std::string& Value) const {
    Value = GetKeywordValue("AcctOutputDetailFile");
}
void CControlFileProcess::SetField_AcctOutputDetailFile(const std::string& Value) {
    SetKeywordValue("AcctOutputDetailFile", Value);
}

void CControlFileProcess::GetField_AcctOutputExceptionFile(std::string& Value) const {
    Value = GetKeywordValue("AcctOutputExceptionFile");
}
void CControlFileProcess::SetField_AcctOutputExceptionFile(const std::string& Value) {
    SetKeywordValue("AcctOutputExceptionFile", Value);
}

void CControlFileProcess::GetField_AcctOutputIdentFile(std::string& Value) const {
    Value = GetKeywordValue("AcctOutputIdentFile");
}
void CControlFileProcess::SetField_AcctOutputIdentFile(const std::string& Value) {
    SetKeywordValue("AcctOutputIdentFile", Value);
}

// A definition without this line does not archive, in keeping with the "No" among the default
// lines.
void CControlFileProcess::GetField_ArchiveProcessFiles(bool& Value) const {
    Value = YesOnly(GetKeywordValue("ArchiveProcessFiles"));
}
void CControlFileProcess::SetField_ArchiveProcessFiles(bool Value) {
    SetKeywordValue("ArchiveProcessFiles", Value ? "Yes" : "No");
}

void CControlFileProcess::GetField_AutoLoadDetailFile(bool& Value) const {
    Value = YesOrEmpty(GetKeywordValue("AutoLoadDetailFile"));
}
// "No" is written out in full because removing the line would turn the switch back on:
// GetField_AutoLoadDetailFile reads a missing line as True.
void CControlFileProcess::SetField_AutoLoadDetailFile(bool Value) {
    SetKeywordValue("AutoLoadDetailFile", Value ? "Yes" : "No");
}

void CControlFileProcess::GetField_AutoLoadIdentFile(bool& Value) const {
    Value = YesOrEmpty(GetKeywordValue("AutoLoadIdentFile"));
}
void CControlFileProcess::SetField_AutoLoadIdentFile(bool Value) {
    SetKeywordValue("AutoLoadIdentFile", Value ? "Yes" : "No");
}

// Uses YesOnly, unlike the other three AutoLoad switches, so a file without this line loads no
// resource file.
void CControlFileProcess::GetField_AutoLoadResourceFile(bool& Value) const {
    Value = YesOnly(GetKeywordValue("AutoLoadResourceFile"));
}
void CControlFileProcess::SetField_AutoLoadResourceFile(bool Value) {
    SetKeywordValue("AutoLoadResourceFile", Value ? "Yes" : "No");
}

void CControlFileProcess::GetField_AutoLoadSummaryFile(bool& Value) const {
    Value = YesOrEmpty(GetKeywordValue("AutoLoadSummaryFile"));
}
void CControlFileProcess::SetField_AutoLoadSummaryFile(bool Value) {
    SetKeywordValue("AutoLoadSummaryFile", Value ? "Yes" : "No");
}

void CControlFileProcess::GetField_BillInputFile(std::string& Value) const {
    Value = GetKeywordValue("BillInputFile");
}
void CControlFileProcess::SetField_BillInputFile(const std::string& Value) {
    SetKeywordValue("BillInputFile", Value);
}

void CControlFileProcess::GetField_BillDetailFile(std::string& Value) const {
    Value = GetKeywordValue("BillDetailFile");
}
void CControlFileProcess::SetField_BillDetailFile(const std::string& Value) {
    SetKeywordValue("BillDetailFile", Value);
}

void CControlFileProcess::GetField_BillSummaryFile(std::string& Value) const {
    Value = GetKeywordValue("BillSummaryFile");
}
void CControlFileProcess::SetField_BillSummaryFile(const std::string& Value) {
    SetKeywordValue("BillSummaryFile", Value);
}

void CControlFileProcess::GetField_BillMultFile(std::string& Value) const {
    Value = GetKeywordValue("BillMultFile");
}
void CControlFileProcess::SetField_BillMultFile(const std::string& Value) {
    SetKeywordValue("BillMultFile", Value);
}

void CControlFileProcess::GetField_Description(std::string& Value) const {
    Value = GetKeywordValue("Description");
}
void CControlFileProcess::SetField_Description(const std::string& Value) {
    SetKeywordValue("Description", Value);
}

void CControlFileProcess::GetField_DSN(std::string& Value) const {
    Value = GetKeywordValue("DSN");
}
// Clearing the DSN leaves the DSNUID and DSNPWD lines in place; each of the three is set on its
// own.
void CControlFileProcess::SetField_DSN(const std::string& Value) {
    SetKeywordValue("DSN", Value);
}

void CControlFileProcess::GetField_DSNUID(std::string& Value) const {
    Value = GetKeywordValue("DSNUID");
}
void CControlFileProcess::SetField_DSNUID(const std::string& Value) {
    SetKeywordValue("DSNUID", Value);
}

void CControlFileProcess::GetField_GenerateODBCINF(bool& Value) const {
    Value = YesOrEmpty(GetKeywordValue("GenerateODBCINF"));
}
void CControlFileProcess::SetField_GenerateODBCINF(bool Value) {
    SetKeywordValue("GenerateODBCINF", Value ? "Yes" : "No");
}

void CControlFileProcess::GetField_RefreshIdentifiersTable(bool& Value) const {
    Value = YesOrEmpty(GetKeywordValue("RefreshIdentifiersTable"));
}
void CControlFileProcess::SetField_RefreshIdentifiersTable(bool Value) {
    SetKeywordValue("RefreshIdentifiersTable", Value ? "Yes" : "No");
}

void CControlFileProcess::GetField_RemoveFilesBeforeProcessing(bool& Value) const {
    Value = YesOrEmpty(GetKeywordValue("RemoveFilesBeforeProcessing"));
}
void CControlFileProcess::SetField_RemoveFilesBeforeProcessing(bool Value) {
    SetKeywordValue("RemoveFilesBeforeProcessing", Value ? "Yes" : "No");
}

void CControlFileProcess::GetField_RunTAVOAcct(bool& Value) const {
    Value = YesOrEmpty(GetKeywordValue("RunTAVOAcct"));
}
void CControlFileProcess::SetField_RunTAVOAcct(bool Value) {
    SetKeywordValue("RunTAVOAcct", Value ? "Yes" : "No");
}

void CControlFileProcess::GetField_RunTAVOBill(bool& Value) const {
    Value = YesOrEmpty(GetKeywordValue("RunTAVOBill"));
}
void CControlFileProcess::SetField_RunTAVOBill(bool Value) {
    SetKeywordValue("RunTAVOBill", Value ? "Yes" : "No");
}

void CControlFileProcess::GetField_UseAdminDBConnectionInformation(bool& Value) const {
    Value = YesOrEmpty(GetKeywordValue("UseAdminDBConnectionInformation"));
}
void CControlFileProcess::SetField_UseAdminDBConnectionInformation(bool Value) {
    SetKeywordValue("UseAdminDBConnectionInformation", Value ? "Yes" : "No");
}

void CControlFileProcess::GetField_UseBulkLoadInterface(bool& Value) const {
    Value = YesOrEmpty(GetKeywordValue("UseBulkLoadInterface"));
}
void CControlFileProcess::SetField_UseBulkLoadInterface(bool Value) {
    SetKeywordValue("UseBulkLoadInterface", Value ? "Yes" : "No");
}

// Off unless the file says "Yes"; the name in XSRPFile is kept separately and does not turn this
// on.
void CControlFileProcess::GetField_CreateXSRPFile(bool& Value) const {
    Value = YesOnly(GetKeywordValue("CreateXSRPFile"));
}
void CControlFileProcess::SetField_CreateXSRPFile(bool Value) {
    SetKeywordValue("CreateXSRPFile", Value ? "Yes" : "No");
}

void CControlFileProcess::GetField_XSRPFile(std::string& Value) const {
    Value = GetKeywordValue("XSRPFile");
}
void CControlFileProcess::SetField_XSRPFile(const std::string& Value) {
    SetKeywordValue("XSRPFile", Value);
}
}  // namespace tavo

#pragma once

#include <string>

#include "processing/CControlFile_p.h"
#include "vb/Variant.h"

namespace tavo {

/// "AcctCntl.txt", the account engine's control file. Keywords are compared
/// without regard to letter case and written in capitals; a keyword ending in
/// "," is followed directly by its value; empty lines are kept.
///
/// `ShiftInfo` is a (1 to 2, 1 to n) array: shift number (Long) and end time
/// "HHMM" (String). `DayIdx` 1 to 7 is "SUN" to "SAT"; any other value names
/// no day, so the shift members read nothing and change nothing.
class CControlFileAcct : public CControlFile {
  public:
    CControlFileAcct();

    void GetField_DateSelection(std::string& StartDateValue, std::string& EndDateValue) const;
    void GetField_ExceptionFileProcessing(bool& Value) const;
    void GetField_AccountCodeConversion(bool& EnabledFlag, bool& SortedFlag) const;
    void GetField_WriteXSRPlusFile(bool& EnabledFlag) const;
    void GetField_AccountField(long FieldNum, std::string& Identifier, long& Offset,
                               long& Length) const;
    void GetField_DefineField(long FieldNum, long& Offset, long& Length) const;
    void GetField_EliminateDuplicateIdentifiers(bool& Value) const;
    void GetField_IncludeField(long FieldNum, std::string& Identifier, long& Offset,
                               long& Length) const;
    void GetField_MoveField(long FieldNum, long& Offset, long& Length, std::string& Literal) const;
    void GetField_Process(std::string& Value) const;
    void GetField_Shift(long DayIdx, long& ShiftCnt, vb::Variant& ShiftInfo) const;
    void GetField_TestCharacter(std::string& Value) const;
    void GetField_UppercaseAccountFields(bool& Value) const;
    void GetField_VerifyData(bool& Value) const;
    void SetField_AccountCodeConversion(bool EnabledFlag, bool SortedFlag);
    void SetField_WriteXSRPlusFile(bool EnabledFlag);
    void SetField_DateSelection(const std::string& StartDateValue, const std::string& EndDateValue);
    void SetField_ExceptionFileProcessing(bool Value);
    void SetField_AccountField(long FieldNum, const std::string& Identifier, long Offset,
                               long Length);
    void SetField_DefineField(long FieldNum, long Offset, long Length);
    void SetField_EliminateDuplicateIdentifiers(bool Value);
    void SetField_IncludeField(long FieldNum, const std::string& Identifier, long Offset,
                               long Length);
    void SetField_MoveField(long FieldNum, long Offset, long Length, const std::string& Literal);
    void SetField_Process(const std::string& Value);
    void SetField_Shift(long DayIdx, long ShiftCnt, const vb::Variant& ShiftInfo);
    void SetField_TestCharacter(const std::string& Value);
    void SetField_UppercaseAccountFields(bool Value);
    void SetField_VerifyData(bool Value);
    bool IsDefineFieldZeroRelative() const;
    bool IsMoveFieldZeroRelative() const;
    void RemoveAllAccountFields();
    void RemoveAllDefineFields();
    void RemoveAllIncludeFields();
    void RemoveAllMoveFields();

  private:
    void GetIdentifiedField(const std::string& keyword, std::string& Identifier, long& Offset,
                            long& Length) const;
    void RemoveAllStartingWith(const std::string& prefix);
};

/// The date selection of the account and bill files, read from a keyword's
/// value: one value is the start; two values starting with a digit are
/// YYYYMMDD dates given as MM/DD/YYYY; a missing value leaves both unchanged.
void ReadDateSelection(const std::string& value, std::string& StartDateValue,
                       std::string& EndDateValue);
/// The value written for a date selection ("" removes the line).
std::string DateSelectionValue(const std::string& StartDateValue, const std::string& EndDateValue);
/// Splits at every `separator` character, keeping empty parts ("" gives one empty part).
std::vector<std::string> SplitAt(const std::string& text, char separator);

}  // namespace tavo

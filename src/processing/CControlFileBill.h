#pragma once

#include <string>

#include "processing/CControlFile_p.h"
#include "vb/Variant.h"

namespace tavo {

/// "BillCntl.txt", the bill engine's control file. Keywords are
/// case-sensitive, one blank follows each keyword, empty lines are kept.
///
/// `FieldInfo` is a (1 to 4, 1 to n) array: for define fields identifier,
/// offset, length (Long) and description; for include/exclude records
/// "INCLUDE"/"EXCLUDE", identifier, low and high value (all String).
class CControlFileBill : public CControlFile {
  public:
    CControlFileBill();

    void GetField_AccountingPeriod(long& Value) const;
    void GetField_BackLoadData(bool& Value) const;
    void GetField_ClientSearch(bool& Value) const;
    void GetField_DateSelection(std::string& StartDateValue, std::string& EndDateValue) const;
    void GetField_DefaultCloseDay(long& Value) const;
    void GetField_DefineBreakField(long& J1Offset, long& J1Length, long& J2Length, long& J3Length,
                                   long& J4Length, long& J5Length, long& J6Length, long& J7Length,
                                   long& J8Length, long& J9Length) const;
    void GetField_DefineField(long& FieldCnt, vb::Variant& FieldInfo) const;
    void GetField_DynamicClientAdd(bool& Value) const;
    void GetField_IncludeExclude(long& FieldCnt, vb::Variant& FieldInfo) const;
    void GetField_NormalizeCPUValues(bool& Value) const;
    void GetField_PrintProrationReport(bool& Value) const;
    void GetField_Process(std::string& Value) const;
    void GetField_Prorate(std::string& ProrateType, long& Value) const;
    void GetField_ReportDate(std::string& StartDateValue, std::string& EndDateValue) const;
    void GetField_TestCharacter(std::string& Value) const;
    void GetField_UseShiftCodes(bool& Value) const;
    void SetField_AccountingPeriod(long Value);
    void SetField_BackLoadData(bool Value);
    void SetField_ClientSearch(bool Value);
    void SetField_DateSelection(const std::string& StartDateValue, const std::string& EndDateValue);
    void SetField_DefaultCloseDay(const long& Value);
    void SetField_DefineBreakField(long J1Offset, long J1Length, long J2Length, long J3Length,
                                   long J4Length, long J5Length, long J6Length, long J7Length,
                                   long J8Length, long J9Length);
    /// Writes the define fields, one line each ("DEFINE AB 10 2 /text/"), in
    /// the rows' order, where the lines read as define fields stand: a row
    /// keeps the line of its identifier (unchanged when it reads as the row),
    /// a new row takes the place of a removed one or follows the row before
    /// it, and a line no row is left for goes. A row whose offset and length
    /// are both 0 has no line. Break-field lines ("DEFINE J...") and define
    /// lines too short to read as a row stay as and where they are.
    void SetField_DefineField(long FieldCnt, const vb::Variant& FieldInfo);
    void SetField_DynamicClientAdd(bool Value);
    void SetField_IncludeExclude(long FieldCnt, const vb::Variant& FieldInfo);
    void SetField_NormalizeCPUValues(bool Value);
    void SetField_PrintProrationReport(bool Value);
    void SetField_Process(const std::string& Value);
    /// Writes "PRORATE " + the type in capitals, so a type given in lower case
    /// is read back.
    void SetField_Prorate(const std::string& ProrateType, long Value);
    void SetField_ReportDate(const std::string& StartDateValue, const std::string& EndDateValue);
    void SetField_TestCharacter(const std::string& Value);
    void SetField_UseShiftCodes(bool Value);

  private:
    bool WordFlag(const char* keyword, const char* word) const;
    void SetWordFlag(const char* keyword, const char* word, bool value);
};

}  // namespace tavo

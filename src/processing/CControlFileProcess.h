#pragma once

#include <string>

#include "processing/CControlFile_p.h"

namespace tavo {

/// "ProcessCntl.txt" of a process definition: what a run does and which files
/// it uses. Keywords are case-sensitive and a keyword owns a line only when a
/// blank or the line's end follows it; empty lines are dropped on saving; a
/// new file is created readable by its owner only (it can hold a password).
///
/// Calling order: set `DefinitionPath` and `DefinitionName`, `LoadFile`, then
/// getters and setters, `SaveFile` to write.
class CControlFileProcess : public CControlFile {
  public:
    CControlFileProcess();

    void GetField_AcctCodeConversionTable(std::string& Value) const;
    void GetField_AcctInputFile(std::string& Value) const;
    void GetField_AcctOutputDetailFile(std::string& Value) const;
    void GetField_AcctOutputExceptionFile(std::string& Value) const;
    void GetField_AcctOutputIdentFile(std::string& Value) const;
    void GetField_ArchiveProcessFiles(bool& Value) const;
    /// The next archive sequence number (the stored one plus 1, or 1), stored
    /// at once with the whole file; False when that save failed.
    bool GetField_ArchiveSequenceId(long& Value);
    void GetField_AutoLoadDetailFile(bool& Value) const;
    void GetField_AutoLoadIdentFile(bool& Value) const;
    void GetField_AutoLoadResourceFile(bool& Value) const;
    void GetField_AutoLoadSummaryFile(bool& Value) const;
    void GetField_BillInputFile(std::string& Value) const;
    void GetField_BillDetailFile(std::string& Value) const;
    void GetField_BillSummaryFile(std::string& Value) const;
    void GetField_BillMultFile(std::string& Value) const;
    void GetField_Description(std::string& Value) const;
    void GetField_DSN(std::string& Value) const;
    void GetField_DSNPWD(std::string& Value) const;
    void GetField_DSNUID(std::string& Value) const;
    void GetField_GenerateODBCINF(bool& Value) const;
    void GetField_RefreshIdentifiersTable(bool& Value) const;
    void GetField_RemoveFilesBeforeProcessing(bool& Value) const;
    void GetField_RunTAVOAcct(bool& Value) const;
    void GetField_RunTAVOBill(bool& Value) const;
    void GetField_UseAdminDBConnectionInformation(bool& Value) const;
    void GetField_UseBulkLoadInterface(bool& Value) const;
    void GetField_CreateXSRPFile(bool& Value) const;
    void GetField_XSRPFile(std::string& Value) const;
    void SetField_AcctCodeConversionTable(const std::string& Value);
    void SetField_AcctInputFile(const std::string& Value);
    void SetField_AcctOutputDetailFile(const std::string& Value);
    void SetField_AcctOutputExceptionFile(const std::string& Value);
    void SetField_AcctOutputIdentFile(const std::string& Value);
    void SetField_ArchiveProcessFiles(bool Value);
    void SetField_AutoLoadDetailFile(bool Value);
    void SetField_AutoLoadIdentFile(bool Value);
    void SetField_AutoLoadResourceFile(bool Value);
    void SetField_AutoLoadSummaryFile(bool Value);
    void SetField_BillInputFile(const std::string& Value);
    void SetField_BillDetailFile(const std::string& Value);
    void SetField_BillSummaryFile(const std::string& Value);
    void SetField_BillMultFile(const std::string& Value);
    void SetField_Description(const std::string& Value);
    void SetField_DSN(const std::string& Value);
    void SetField_DSNPWD(const std::string& Value);
    void SetField_DSNUID(const std::string& Value);
    void SetField_GenerateODBCINF(bool Value);
    void SetField_RefreshIdentifiersTable(bool Value);
    void SetField_RemoveFilesBeforeProcessing(bool Value);
    void SetField_RunTAVOAcct(bool Value);
    void SetField_RunTAVOBill(bool Value);
    void SetField_UseAdminDBConnectionInformation(bool Value);
    void SetField_UseBulkLoadInterface(bool Value);
    void SetField_CreateXSRPFile(bool Value);
    void SetField_XSRPFile(const std::string& Value);};

}  // namespace tavo

#pragma once

#include <string>
#include <vector>

#include "utilities/CWinEventLog.h"

namespace tavo {

/// The category of a product entry.
enum ETavoCategoryType : int {
    ETavoCategoryType_Administration = 1,
    ETavoCategoryType_Processing = 2,
    ETavoCategoryType_Reporting = 3,
};

/// The product's entries in the Application event log: source "TAVO", one
/// event id per severity (information 0x60000001, warning 0xA0000002, error
/// 0xE0000003) and the registration of the product's two message files.
/// Writers begin each entry with the lines "Process: " + title and
/// "Process Id: " + the run's process id.
class CTavoEventLog {
  public:
    static constexpr const char* SourceName = "TAVO";
    static constexpr long InformationEventId = 0x60000001;
    static constexpr long WarningEventId = static_cast<int32_t>(0xA0000002u);
    static constexpr long ErrorEventId = static_cast<int32_t>(0xE0000003u);
    static constexpr const char* CategoryMessageFile = "TavoCategoryMsgs.dll";
    static constexpr const char* EventMessageFile = "TavoEventMsgs.dll";

    CTavoEventLog();

    const std::string& LastErrorMessage() const { return log_.LastErrorMessage(); }
    /// The machine whose log is read and whose registry takes the message
    /// files; entries are always written on this machine.
    const std::string& MachineName() const { return log_.MachineName(); }
    void MachineName(const std::string& value) { log_.MachineName(value); }
    /// The folder of the registered event message file with its trailing
    /// separator; "" when none is registered.
    std::string MessageFilePath();

    /// Empties the lines of the next entry.
    void Clear() { log_.ClearStrings(); }
    /// Appends one line to the next entry.
    void AddString(const std::string& value) { log_.AddString(value); }

    /// Write the lines as one entry of that severity; the lines stay.
    bool WriteInformationEvent(long EventCategory);
    bool WriteWarningEvent(long EventCategory);
    bool WriteErrorEvent(long EventCategory);

    /// Read the product's entries of one severity, identifiers as stored.
    bool ReadInformationEvents(long Category, bool ReverseOrder, vb::Date OldestDate,
                               std::vector<WinEventLogRecord>& ListRet, long& ListCntRet);
    bool ReadWarningEvents(long Category, bool ReverseOrder, vb::Date OldestDate,
                           std::vector<WinEventLogRecord>& ListRet, long& ListCntRet);
    bool ReadErrorEvents(long Category, bool ReverseOrder, vb::Date OldestDate,
                         std::vector<WinEventLogRecord>& ListRet, long& ListCntRet);
    /// Reads every product entry; the severity bits of information, warning
    /// and error entries are cleared (identifiers 1, 2 and 3), also when the
    /// read failed part way.
    bool ReadAllEvents(long Category, bool ReverseOrder, vb::Date OldestDate,
                       std::vector<WinEventLogRecord>& ListRet, long& ListCntRet);

    /// Registers `MsgFilePath` + "TavoCategoryMsgs.dll" (4 categories), then
    /// `MsgFilePath` + "TavoEventMsgs.dll" (types 7); stops at the first failure.
    bool RegisterMessageFiles(const std::string& MsgFilePath);

    /// The inner log's progress, passed on; setting the flag stops the read.
    WinEventLogProgress& ReadProgress() { return log_.ReadProgress; }

  private:
    CWinEventLog log_;
};

}  // namespace tavo

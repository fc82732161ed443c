#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "vb/OleDate.h"

namespace tavo {

/// The event types of the event log.
enum WinEventLogTypes : int {
    WINEVENTLOG_SUCCESS = 0,
    WINEVENTLOG_ERROR = 1,
    WINEVENTLOG_WARNING = 2,
    WINEVENTLOG_INFORMATION = 4,
    WINEVENTLOG_AUDIT_SUCCESS = 8,
    WINEVENTLOG_AUDIT_FAILURE = 16,
};

/// One event read from the log.
struct WinEventLogRecord {
    /// 1-based position in the order the scan matched the record.
    int32_t RecordNumber = 0;
    /// Local times, each converted by the time-zone rules of its own date.
    vb::Date TimeGenerated;
    vb::Date TimeWritten;
    /// The full 32-bit identifier as stored.
    int32_t EventID = 0;
    int16_t EventType = 0;
    int16_t NumStrings = 0;
    int16_t EventCategory = 0;
    /// The insertion strings (NumStrings of them).
    std::vector<std::string> StringList;
};

/// Progress of a read: records examined, records matched, records the log
/// held at the start; setting the flag stops the scan.
using WinEventLogProgress = std::function<void(long RecordsRead, long RecordsMatched,
                                               long TotalRecordsToRead, bool& CancelFlag)>;

/// The gateway to the event log (win::EventLog): writes events under an event
/// source on this machine, reads and filters the Application log of a machine,
/// and registers the message files of an event source in the machine hive.
/// Members return false (or "") on failure and leave the reason in
/// LastErrorMessage, which no member clears.
class CWinEventLog {
  public:
    const std::string& ApplicationName() const { return applicationName_; }
    void ApplicationName(const std::string& value) { applicationName_ = value; }
    /// "" = this machine.
    const std::string& MachineName() const { return machineName_; }
    void MachineName(const std::string& value) { machineName_ = value; }
    const std::string& LastErrorMessage() const { return lastError_; }

    /// The source's registered event message file, %NAME% variables expanded;
    /// "" when it is not registered.
    std::string EventMessageFile();

    /// Appends one line to the next event written by LogStrings.
    void AddString(const std::string& value) { strings_.push_back(value); }
    void ClearStrings() { strings_.clear(); }

    /// Writes one event on this machine (whatever MachineName holds) whose one
    /// insertion string is the lines joined by CR LF. The lines stay. Values
    /// of passwords in the text (PWD=, Password=, TAVOPWD=) are written as
    /// "********".
    bool LogStrings(long EventCategory, WinEventLogTypes EventType, long EventID);
    /// Writes one event whose one insertion string is `Msg`, passwords masked.
    bool LogEvent(const std::string& Msg, long EventCategory, WinEventLogTypes EventType,
                  long EventID);

    /// Reads the Application log of MachineName. Category, EventType and
    /// EventID select (-1: any); only records of ApplicationName (exactly; ""
    /// = every source) are taken. ReverseOrder reads newest first and stops at
    /// the first record written before the day of OldestDate; forwards, older
    /// records are skipped. The result is sorted by TimeGenerated (descending
    /// when ReverseOrder). A failed or cancelled read returns false with the
    /// records matched so far, unsorted.
    bool ReadEvents(long Category, long EventType, long EventID, bool ReverseOrder,
                    vb::Date OldestDate, std::vector<WinEventLogRecord>& ListRet, long& ListCntRet);

    /// Registers the category message file and the category count of the
    /// source; false with a text when a value does not read back as written.
    bool RegisterCategoryMessageFile(const std::string& CategoryFile, long CategoryCnt);
    /// Registers the event message file and the supported types of the source.
    bool RegisterEventMessageFile(const std::string& EventMessageFile, long TypesSupported);

    /// Raised by ReadEvents after each buffer of records.
    WinEventLogProgress ReadProgress;

    /// The registry key of an event source in the machine hive.
    static std::string SourceKey(const std::string& applicationName);

  private:
    bool Log(const std::string& text, long category, long type, long id, bool joined);
    bool Register(const char* fileValue, const char* fileLabel, const std::string& file,
                  const char* countValue, const char* countLabel, long count);

    std::string applicationName_;
    std::string machineName_;
    std::vector<std::string> strings_;
    std::string lastError_;
};

}  // namespace tavo

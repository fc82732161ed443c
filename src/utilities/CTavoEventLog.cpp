/*
 * Puts a fixed source name, event type and event id on calls to a general event log object, which
 * does the reading, writing and registering. Lines gathered in that object are shared by the three
 * write methods, so a caller clears them before building an unrelated entry. Reading by severity
 * returns stored ids, while reading everything strips the severity bits.
 */
#include "utilities/CTavoEventLog.h"

namespace tavo {

CTavoEventLog::CTavoEventLog() {
    log_.ApplicationName(SourceName);
}

std::string CTavoEventLog::MessageFilePath() {
    const std::string file = log_.EventMessageFile();
    // Either kind of separator ends the folder part, and it is kept: "/opt/msg/x.dll" gives
    // "/opt/msg/".
    const std::size_t last = file.find_last_of("/\\");
    if (file.empty() || last == std::string::npos) return "";
    return file.substr(0, last + 1);
}

bool CTavoEventLog::WriteInformationEvent(long EventCategory) {
    return log_.LogStrings(EventCategory, WINEVENTLOG_INFORMATION, InformationEventId);
}

bool CTavoEventLog::WriteWarningEvent(long EventCategory) {
    return log_.LogStrings(EventCategory, WINEVENTLOG_WARNING, WarningEventId);
}

bool CTavoEventLog::WriteErrorEvent(long EventCategory) {
    return log_.LogStrings(EventCategory, WINEVENTLOG_ERROR, ErrorEventId);
}

bool CTavoEventLog::ReadInformationEvents(long Category, bool ReverseOrder, vb::Date OldestDate,
                                          std::vector<WinEventLogRecord>& ListRet,
                                          long& ListCntRet) {
    return log_.ReadEvents(Category, WINEVENTLOG_INFORMATION, InformationEventId, ReverseOrder,
                           OldestDate, ListRet, ListCntRet);
}

bool CTavoEventLog::ReadWarningEvents(long Category, bool ReverseOrder, vb::Date OldestDate,
                                      std::vector<WinEventLogRecord>& ListRet, long& ListCntRet) {
    return log_.ReadEvents(Category, WINEVENTLOG_WARNING, WarningEventId, ReverseOrder, OldestDate,
                           ListRet, ListCntRet);
}

bool CTavoEventLog::ReadErrorEvents(long Category, bool ReverseOrder, vb::Date OldestDate,
                                    std::vector<WinEventLogRecord>& ListRet, long& ListCntRet) {
    return log_.ReadEvents(Category, WINEVENTLOG_ERROR, ErrorEventId, ReverseOrder, OldestDate,
                           ListRet, ListCntRet);
}

bool CTavoEventLog::ReadAllEvents(long Category, bool ReverseOrder, vb::Date OldestDate,
                                  std::vector<WinEventLogRecord>& ListRet, long& ListCntRet) {
    // The two -1 arguments stand for any event type and any event id.
    const bool ok =
        log_.ReadEvents(Category, -1, -1, ReverseOrder, OldestDate, ListRet, ListCntRet);
    // Runs whatever the read returned, so records from a partial read are converted too. Both the
    // count and the vector's size bound the index.
    for (long i = 0; i < ListCntRet && i < static_cast<long>(ListRet.size()); ++i) {
        auto& r = ListRet[static_cast<std::size_t>(i)];
        uint32_t severity = 0;
        switch (r.EventType) {
            case WINEVENTLOG_INFORMATION:
                // The mask must match the top bits of this severity's id constant: 0x60000001
                // without 0x60000000 leaves 1.
                severity = 0x60000000u;
                break;
            case WINEVENTLOG_WARNING:
                severity = 0xA0000000u;
                break;
            case WINEVENTLOG_ERROR:
                severity = 0xE0000000u;
                break;
            default:
                break;
        }
        // Works on the unsigned form because warning and error ids have the top bit set and are
        // stored as negative numbers. For other event types the mask is 0 and the id stays as it
        // was.
        r.EventID = static_cast<int32_t>(static_cast<uint32_t>(r.EventID) & ~severity);
    }
    return ok;
}

bool CTavoEventLog::RegisterMessageFiles(const std::string& MsgFilePath) {
    std::string folder = MsgFilePath;
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) folder += '/';
    // The category file goes first, so when it fails the event file's registration, which
    // MessageFilePath reports from, is not touched.
    if (!log_.RegisterCategoryMessageFile(folder + CategoryMessageFile, 4)) return false;
    return log_.RegisterEventMessageFile(folder + EventMessageFile, 7);
}

}  // namespace tavo

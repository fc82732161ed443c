#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "win/IEventLogReader.h"

/// The event log: an append-only store of event records in the machine folder
/// (one SQLite file, mode 0640), written only on this machine and read
/// sequentially as whole records in the system's byte layout.
namespace tavo::win {

/// Error codes of the event log (the Windows numbers).
enum EventLogError : long {
    EvtOk = 0,
    EvtEndOfLog = 38,
    EvtBufferTooSmall = 122,
    EvtMachineUnavailable = 1722,
    EvtBadStubData = 1783,
};

/// One record as the store keeps it. Times are seconds since 1970-01-01 00:00
/// UTC; texts are UTF-8.
struct EventRecord {
    uint32_t recordNumber = 0;
    int64_t timeGenerated = 0;
    int64_t timeWritten = 0;
    uint32_t eventId = 0;
    uint16_t eventType = 0;
    uint16_t category = 0;
    std::string source;
    std::string computer;
    std::string user;
    std::vector<std::string> strings;
    std::vector<uint8_t> data;
};

class EventLog {
  public:
    /// The one log the library writes and reads.
    static constexpr const char* Application = "Application";
    /// Size of the fixed header of a packed record.
    static constexpr uint32_t HeaderSize = 56;

    /// The store's file: MachineDir()/eventlog.db.
    static std::filesystem::path StorePath();

    /// Appends one record to `log` of this machine. The store gives the record
    /// its number and, when left empty, its computer (this host's name) and its
    /// generated and written times (now). Returns 0, or an errno
    /// value (the store cannot be opened or written); `opened` tells whether
    /// the store was opened at all.
    static long Report(const std::string& log, EventRecord record, bool* opened = nullptr);

    /// Opens `log` of `machine` for sequential reading. Only this machine's log
    /// can be read: another name gives EvtMachineUnavailable. A log that was
    /// never written reads as empty.
    static long Open(const std::string& machine, const std::string& log,
                     std::unique_ptr<IEventLogReader>& reader);

    /// The record in the system's byte layout (little-endian): the 56-byte
    /// header (Length, Reserved "LfLe", RecordNumber, TimeGenerated,
    /// TimeWritten, EventID, EventType, NumStrings, EventCategory,
    /// ReservedFlags, ClosingRecordNumber, StringOffset, UserSidLength,
    /// UserSidOffset, DataLength, DataOffset), the source and computer names
    /// NUL-terminated, the user's name in place of a SID, the strings each
    /// NUL-terminated, the data, padding to 4 bytes and Length once more.
    static std::vector<uint8_t> Pack(const EventRecord& record);
};

}  // namespace tavo::win

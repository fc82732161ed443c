#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "utilities/CWinEventLog.h"
#include "vb/OleDate.h"
#include "win/IEventLogReader.h"

namespace tavo {

/// One scan of an event log behind CWinEventLog::ReadEvents: reads the log in
/// buffers whose size adapts to the time each read takes, parses the records
/// of the system's byte layout, filters them, reports progress and sorts the
/// result.
class CEventLogScan {
  public:
    /// What to take: the filters of ReadEvents.
    struct Filter {
        std::string applicationName;
        long category = -1;
        long eventType = -1;
        long eventId = -1;
        bool reverseOrder = false;
        vb::Date oldestDate = vb::Date::NoDate();
    };

    /// Read size and buffer size at the start, and the steps they change by.
    static constexpr uint32_t InitialReadSize = 384;
    static constexpr uint32_t InitialBufferSize = 32768;
    static constexpr uint32_t BufferStep = 4096;
    /// The largest read the system's read call takes.
    static constexpr uint32_t MaxReadSize = 0x7FFFF;

    /// The read size after a read of `seconds` took (without the buffer): above
    /// 1.2 s 512 less (when above 512); 0.95 to 1.2 s unchanged; 0.75 up to
    /// 0.95 s 1024 more; below 0.75 s doubled; never above MaxReadSize.
    static uint32_t AdaptReadSize(uint32_t readSize, double seconds);

    /// Sorts by TimeGenerated (descending when `descending`) with a comb sort
    /// whose gap shrinks by 10/13 (9 and 10 become 11).
    static void CombSort(std::vector<WinEventLogRecord>& list, bool descending);

    /// Local time of an event time (seconds since 1970 UTC as a signed 32-bit
    /// number), by the time-zone rules in force on that date.
    static vb::Date EventTimeToLocal(int32_t seconds);

    /// Runs the scan. Returns 0 when it ended normally (`list` cut and
    /// sorted); -1 when the progress handler cancelled; otherwise the error
    /// code of the failed read. In both failures `list` holds what matched.
    static long Run(win::IEventLogReader& reader, const Filter& filter,
                    const WinEventLogProgress& progress, std::vector<WinEventLogRecord>& list);
};

}  // namespace tavo

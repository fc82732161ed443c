/*
 * Reads an event log buffer by buffer and turns the raw records that pass the filter into a sorted
 * list. Run drives the loop: it times each read, walks the buffer record by record and lets the
 * time taken set the size of the next read. The buffer must hold at least the read size, so
 * FitBuffer follows each step that can raise it. The helpers that decode a record check nothing
 * about its header and rely on Run for that.
 */
#include "utilities/CEventLogScan.h"

#include <cmath>
#include <ctime>
#include <utility>

#include "host/Host.h"
#include "win/EventLog.h"

namespace tavo {
namespace {

/// The time of one read call, in seconds.
class ReadTimer {
  public:
    void Start() { start_ = host::Milliseconds(); }
    void Stop() { seconds_ = (host::Milliseconds() - start_) / 1000.0; }
    double Seconds() const { return seconds_; }

  private:
    double start_ = 0;
    double seconds_ = 0;
};

// Joins the bytes lowest first, so neither alignment nor the host's byte order matters: the bytes
// 10 01 00 00 (hexadecimal) give 0x110, which is 272.
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

/// A NUL-terminated text at `offset` of a record, cut at the record's end.
std::string TextAt(const uint8_t* record, uint32_t length, uint32_t offset, uint32_t& next) {
    // An offset at or past the end gives "" without reading a byte. Otherwise `next` skips the
    // NUL: "abc" at 60 ends at 63, and the following text starts at 64.
    uint32_t end = offset;
    while (end < length && record[end] != 0) ++end;
    next = end + 1;
    return std::string(reinterpret_cast<const char*>(record) + offset, end - offset);
}

/// Grows the buffer in steps until it is larger than the read size; it never shrinks.
void FitBuffer(std::vector<uint8_t>& buffer, uint32_t readSize) {
    if (readSize <= buffer.size()) return;
    // From 32768 bytes, a read size of 40000 takes two steps of 4096, to 40960.
    std::size_t size = buffer.size();
    while (size <= readSize) size += CEventLogScan::BufferStep;
    buffer.resize(size);
}

bool Matches(const CEventLogScan::Filter& f, const std::string& source, uint16_t category,
             uint16_t type, uint32_t id) {
    if (!f.applicationName.empty() && source != f.applicationName) return false;
    if (f.category != -1 && f.category != static_cast<int16_t>(category)) return false;
    if (f.eventType != -1 && f.eventType != static_cast<int16_t>(type)) return false;
    // Both sides are narrowed to signed 32 bits, so a filter of 3221225472 matches the record id
    // that reads as -1073741824.
    return f.eventId == -1 || static_cast<int32_t>(f.eventId) == static_cast<int32_t>(id);
}

WinEventLogRecord Parse(const uint8_t* rec, uint32_t length, int32_t recordNumber) {
    WinEventLogRecord r;
    r.RecordNumber = recordNumber;
    r.TimeGenerated = CEventLogScan::EventTimeToLocal(static_cast<int32_t>(U32(rec + 12)));
    r.TimeWritten = CEventLogScan::EventTimeToLocal(static_cast<int32_t>(U32(rec + 16)));
    r.EventID = static_cast<int32_t>(U32(rec + 20));
    r.EventType = static_cast<int16_t>(U16(rec + 24));
    r.NumStrings = static_cast<int16_t>(U16(rec + 26));
    r.EventCategory = static_cast<int16_t>(U16(rec + 28));
    uint32_t offset = U32(rec + 36);
    // Texts lying past the record's end are added as "", so StringList still gets NumStrings
    // entries. A negative count gives none.
    for (int i = 0; i < r.NumStrings; ++i) {
        if (offset >= length) {
            r.StringList.emplace_back();
            continue;
        }
        r.StringList.push_back(TextAt(rec, length, offset, offset));
    }
    return r;
}

}  // namespace

uint32_t CEventLogScan::AdaptReadSize(uint32_t readSize, double seconds) {
    uint32_t size = readSize;
    if (seconds > 1.2) {
        // The size is unsigned: taking 512 from 384 would wrap to a huge number, which the cap
        // below would turn into the largest read.
        if (size > 512) size -= 512;
    } else if (seconds >= 0.95) {
        // About one second per read: keep it.
    } else if (seconds >= 0.75) {
        size += 1024;
    } else {
        size *= 2;
    }
    return size > MaxReadSize ? MaxReadSize : size;
}

void CEventLogScan::CombSort(std::vector<WinEventLogRecord>& list, bool descending) {
    const std::size_t count = list.size();
    std::size_t gap = count + 1;
    bool swapped = true;
    while (gap > 1 || swapped) {
        // For 14 records the gap starts at 15 and runs 11, 8, 6, 4, 3, 2, 1. Passes at gap 1 then
        // repeat until one makes no swap.
        gap = gap * 10 / 13;
        if (gap == 9 || gap == 10) gap = 11;
        if (gap < 1) gap = 1;
        swapped = false;
        for (std::size_t i = 0; i + gap < count; ++i) {
            const double a = list[i].TimeGenerated.serial;
            const double b = list[i + gap].TimeGenerated.serial;
            // The comparisons are strict so that equal times stay put; swapping them would keep
            // `swapped` true and the loop would never end.
            if (descending ? a < b : a > b) {
                std::swap(list[i], list[i + gap]);
                swapped = true;
            }
        }
    }
}

vb::Date CEventLogScan::EventTimeToLocal(int32_t seconds) {
    const std::time_t t = seconds;
    std::tm local{};
    if (localtime_r(&t, &local) == nullptr) {
        // 25569 is the date serial of 1 January 1970, so 43200 seconds give 25569.5. This fallback
        // stays in UTC.
        return vb::Date{25569.0 + static_cast<double>(seconds) / 86400.0};
    }
    return vb::MakeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                        local.tm_min, local.tm_sec);
}

long CEventLogScan::Run(win::IEventLogReader& reader, const Filter& filter,
                        const WinEventLogProgress& progress, std::vector<WinEventLogRecord>& list) {
    list.clear();
    uint32_t total = 0;
    reader.NumberOfRecords(total);
    uint32_t readSize = InitialReadSize;
    std::vector<uint8_t> buffer(InitialBufferSize);
    bool growthStopped = false;
    long recordsRead = 0;
    // Only whole days count: an oldest date of 45000.6 still admits a record written at 45000.1.
    const double oldestDay = std::floor(filter.oldestDate.serial);

    while (true) {
        uint32_t bytesRead = 0;
        uint32_t needed = 0;
        ReadTimer timer;
        timer.Start();
        long rc = reader.Read(filter.reverseOrder, buffer.data(), readSize, bytesRead, needed);
        timer.Stop();
        if (rc == win::EvtEndOfLog) break;
        if (rc == win::EvtBufferTooSmall) {
            while (readSize < needed) readSize += 32;
            FitBuffer(buffer, readSize);
            timer.Start();
            rc = reader.Read(filter.reverseOrder, buffer.data(), readSize, bytesRead, needed);
            timer.Stop();
            if (rc == win::EvtEndOfLog) break;
            if (rc != win::EvtOk) return rc;
        } else if (rc == win::EvtBadStubData && readSize > InitialReadSize) {
            // 1000 becomes 500, and 500 becomes 384 rather than 250. After this the read time no
            // longer changes the size; the same error at 384 ends the scan.
            readSize = readSize / 2 < InitialReadSize ? InitialReadSize : readSize / 2;
            growthStopped = true;
            continue;
        } else if (rc != win::EvtOk) {
            return rc;
        }

        bool ended = false;
        uint32_t at = 0;
        while (at + win::EventLog::HeaderSize <= bytesRead) {
            const uint8_t* rec = buffer.data() + at;
            uint32_t length = U32(rec);
            // A length of 0 would leave `at` where it is and loop forever; a length past the bytes
            // read would let the parser leave the data.
            if (length < win::EventLog::HeaderSize || at + length > bytesRead) break;
            at += length;
            ++recordsRead;
            vb::Date written = EventTimeToLocal(static_cast<int32_t>(U32(rec + 16)));
            if (std::floor(written.serial) < oldestDay) {
                // Newest first, every later record is older still; oldest
                // first, newer records follow.
                if (filter.reverseOrder) {
                    ended = true;
                    break;
                }
                continue;
            }
            uint32_t next = 0;
            std::string source = TextAt(rec, length, win::EventLog::HeaderSize, next);
            if (!Matches(filter, source, U16(rec + 28), U16(rec + 24), U32(rec + 20))) continue;
            if (list.empty()) list.reserve(256);
            if (list.size() == list.capacity()) list.reserve(list.capacity() * 2);
            // Numbers the matches from 1 in reading order; the sort at the end moves records but
            // keeps these numbers.
            list.push_back(Parse(rec, length, static_cast<int32_t>(list.size() + 1)));
        }

        if (bytesRead > 0 && progress) {
            bool cancel = false;
            progress(recordsRead, static_cast<long>(list.size()), static_cast<long>(total), cancel);
            // Leaves before the sort, so the list stays in reading order.
            if (cancel) return -1;
        }
        if (ended) break;
        if (!growthStopped) {
            readSize = AdaptReadSize(readSize, timer.Seconds());
            FitBuffer(buffer, readSize);
        }
    }
    list.shrink_to_fit();
    CombSort(list, filter.reverseOrder);
    return 0;
}

}  // namespace tavo

#pragma once

#include <cstdint>

namespace tavo::win {

/// Sequential reading of one event log, as the system's read call offers it:
/// each read goes on from where the previous one ended, backwards (newest
/// record first) or forwards (oldest first), and returns whole records in the
/// byte layout of `EventLog::Pack`.
class IEventLogReader {
  public:
    virtual ~IEventLogReader() = default;

    /// The number of records the log holds. Returns 0 or an error code.
    virtual long NumberOfRecords(uint32_t& count) = 0;

    /// Copies as many whole records as fit into `buffer[0..maxBytes)`.
    /// Returns 0 with `bytesRead`; 122 (buffer too small) with `bytesNeeded`,
    /// the size of the next record, when not even that one fits; 38 at the end
    /// of the log; another error code when the read fails.
    virtual long Read(bool backwards, uint8_t* buffer, uint32_t maxBytes, uint32_t& bytesRead,
                      uint32_t& bytesNeeded) = 0;
};

}  // namespace tavo::win

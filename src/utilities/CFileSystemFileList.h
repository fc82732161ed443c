#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vb/OleDate.h"

namespace tavo {

/// One listed file. Times are local time, to the second.
struct TFileSystemFileEntry {
    std::string FileName;  // without its folder
    int64_t FileSize = 0;  // bytes
    vb::Date DateCreated;  // birth time where the file system keeps it, else the change time
    vb::Date DateAccessed;
    vb::Date DateModified;
};

/// The files that match a folder and a name pattern with "*" and "?" wildcards,
/// compared without regard to case ("*.*" matches every name), with their sizes
/// and times. Folders are never listed.
class CFileSystemFileList {
public:
    /// Number of files found by the last `Initialize`; 0 before any.
    long FileCount() const { return static_cast<long>(entries_.size()); }
    /// A copy of entry `idx` (1-based, in the order the folder listed them); an
    /// empty entry (no name, size 0, dates of value 0) outside 1..`FileCount`.
    TFileSystemFileEntry FileAt(long idx) const;
    /// Always empty: a listing reports no failures.
    const std::string& LastErrorMessage() const { return lastError_; }
    /// Discards the previous entries and lists every file that matches
    /// `fileSysSpec` (a folder and a name pattern, such as "defs/*.xml"). A
    /// pattern without matches, a missing folder or a bad pattern leave the list
    /// empty.
    void Initialize(const std::string& fileSysSpec);

private:
    std::vector<TFileSystemFileEntry> entries_;
    std::string lastError_;
};

}  // namespace tavo

/*
 * Lists the regular files of one folder whose names match a pattern. Initialize splits the
 * specification at its last slash, turns the name part into a `Like` pattern and fills the entries
 * that FileAt hands out by number.
 */
#include "utilities/CFileSystemFileList.h"

#include <ctime>
#include <memory>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "vb/Strings.h"

namespace tavo {

namespace {

/// The name pattern as a `Like` pattern: "*" and "?" keep their meaning, "#"
/// and "[" stand for themselves.
std::string LikePattern(const std::string& wildcards) {
    // Brackets make a character literal for `Like`: "a#1" becomes "a[#]1", which matches only that
    // name and not "a21".
    std::string out;
    for (const char c : wildcards) {
        if (c == '#' || c == '[') {
            out += '[';
            out += c;
            out += ']';
        } else {
            out += c;
        }
    }
    return out;
}

vb::Date LocalDate(int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    if (localtime_r(&t, &tm) == nullptr) return vb::Date{};
    return vb::MakeDate(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                        tm.tm_sec);
}

// The unique_ptr calls this only for a non-null handle, so the folder is closed on every way out
// of Initialize.
struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};

}  // namespace

TFileSystemFileEntry CFileSystemFileList::FileAt(long idx) const {
    if (idx < 1 || idx > FileCount()) return TFileSystemFileEntry{};
    return entries_[static_cast<std::size_t>(idx - 1)];
}

void CFileSystemFileList::Initialize(const std::string& fileSysSpec) {
    entries_.clear();
    const std::size_t slash = fileSysSpec.rfind('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : fileSysSpec.substr(0, slash);
    const std::string namePattern =
        slash == std::string::npos ? fileSysSpec : fileSysSpec.substr(slash + 1);
    if (namePattern.empty()) return;
    // As a `Like` pattern "*.*" would demand a dot and miss a name such as "readme", so it skips
    // the comparison.
    const bool everyName = namePattern == "*.*" || namePattern == "*";
    const std::string pattern = LikePattern(vb::LCase(namePattern));

    const std::unique_ptr<DIR, DirCloser> dir(opendir(folder.c_str()));
    if (!dir) return;
    const int dirFd = dirfd(dir.get());
    while (const dirent* e = readdir(dir.get())) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (!everyName && !vb::Like(vb::LCase(name), pattern)) continue;
        struct statx sx {};
        // The name is resolved against the open folder. Links are followed, so a link to a file is
        // listed with its target's size and times, and a dangling link fails here and is skipped.
        if (statx(dirFd, e->d_name, AT_STATX_SYNC_AS_STAT,
                  STATX_TYPE | STATX_SIZE | STATX_ATIME | STATX_MTIME | STATX_CTIME | STATX_BTIME,
                  &sx) != 0)
            continue;
        if (!S_ISREG(sx.stx_mode)) continue;
        TFileSystemFileEntry entry;
        entry.FileName = name;
        entry.FileSize = static_cast<int64_t>(sx.stx_size);
        // The returned mask tells whether the file system supplied a birth time; without that bit
        // the field holds no usable value.
        const bool hasBirth = (sx.stx_mask & STATX_BTIME) != 0;
        entry.DateCreated = LocalDate(hasBirth ? sx.stx_btime.tv_sec : sx.stx_ctime.tv_sec);
        entry.DateAccessed = LocalDate(sx.stx_atime.tv_sec);
        entry.DateModified = LocalDate(sx.stx_mtime.tv_sec);
        entries_.push_back(std::move(entry));
    }
}

}  // namespace tavo

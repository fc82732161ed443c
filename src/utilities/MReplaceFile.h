#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

/// Replacing a file as one step: the new contents go to a hidden temporary
/// file (".tavo-" + name + a random suffix) in the file's own folder, which is
/// then renamed over the file. A failure or a kill leaves the old file; a
/// temporary file is removed on every way out this code controls.
namespace tavo::MReplaceFile {

enum class Failure {
    None,
    /// The file or its temporary file could not be opened for writing (the
    /// text is the writer's own).
    Open,
    /// Writing, flushing or renaming failed ("Error #n: description").
    Write,
};

/// A fresh temporary name beside `path` (the file is not created).
std::string TemporaryName(const std::string& path);

/// Writes `lines` as Windows-1252 text with CR LF after each line. An existing
/// file without write permission is refused ("File '<path>' is read-only.");
/// a replaced file keeps its permission bits, a new one gets `newFileMode`
/// (0: 0666 less the umask).
Failure WriteLines(const std::string& path, const std::vector<std::string>& lines,
                   mode_t newFileMode, std::string& error);

/// Renames `temporary` over `path` after flushing it to disk; on failure the
/// temporary file is removed and `error` says why. A read-only `path` is
/// refused ("File '<path>' is read-only.") and left as it is.
bool Commit(const std::string& temporary, const std::string& path, std::string& error);

/// "Error #" + errno + ": " + the system's text.
std::string ErrnoText(int number);

}  // namespace tavo::MReplaceFile

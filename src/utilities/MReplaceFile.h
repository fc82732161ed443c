#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

/// Replacing a file as one step: the new contents go to a hidden temporary
/// file (".tavo-" + name + a random suffix) beside the file, which is then
/// renamed over it. A failure or a kill leaves the old file; a temporary file
/// is removed on every way out this code controls.
///
/// A name that is a symbolic link is saved through it: the file the link
/// names (links followed to the end, each relative to its own folder) is the
/// one replaced, with its temporary file in that file's folder, and the link
/// stays. Every writer that replaces a file through a temporary one goes
/// through TemporaryName and Commit.
namespace tavo::MReplaceFile {

enum class Failure {
    None,
    /// The file or its temporary file could not be opened for writing (the
    /// text is the writer's own).
    Open,
    /// Writing, flushing or renaming failed ("Error #n: description").
    Write,
};

/// The file a save of `path` replaces: `path` itself, or the file its
/// symbolic links lead to (which need not exist yet). False, with the reason
/// in `error`, when the links cannot be followed ("File '<path>' cannot be
/// replaced: Too many levels of symbolic links.") or when what is there is
/// no regular file ("File '<path>' cannot be replaced: '<it>' is not a
/// file.").
bool TargetOf(const std::string& path, std::string& target, std::string& error);

/// Why a save of `path` would be refused, to ask before anything is written:
/// the refusal of TargetOf, or "File '<path>' is read-only." for an existing
/// file without write permission. "" otherwise.
std::string Refusal(const std::string& path);

/// A fresh temporary name beside the file a save of `path` replaces (the
/// file is not created).
std::string TemporaryName(const std::string& path);

/// Writes `lines` as Windows-1252 text with CR LF after each line. An existing
/// file without write permission is refused ("File '<path>' is read-only.");
/// a replaced file keeps its permission bits, a new one gets `newFileMode`
/// (0: 0666 less the umask).
Failure WriteLines(const std::string& path, const std::vector<std::string>& lines,
                   mode_t newFileMode, std::string& error);

/// Renames `temporary` (made by TemporaryName(`path`)) over the file a save of
/// `path` replaces, after giving it that file's permission bits and flushing
/// it to disk; on failure the temporary file is removed and `error` says why.
/// A read-only file is refused ("File '<path>' is read-only.") and left as it
/// is, as is a link that leads to no file (see TargetOf).
bool Commit(const std::string& temporary, const std::string& path, std::string& error);

/// "Error #" + errno + ": " + the system's text.
std::string ErrnoText(int number);

}  // namespace tavo::MReplaceFile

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
/// stays. A link is followed only where the system itself follows one for a
/// program (its protection of links in shared folders): a link in a folder
/// that every user may write to and that has the sticky bit (as /tmp) is
/// followed only when it belongs to this program's user or to the folder's
/// owner, so no other user can lead a save to a file of this user. Every
/// writer that replaces a file through a temporary one goes through
/// MakeTemporary and Commit.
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
/// replaced: Too many levels of symbolic links."), when a link lies in a
/// shared folder and belongs to another user ("File '<path>' cannot be
/// replaced: the symbolic link '<link>' belongs to another user, in a folder
/// every user may write to; it is not followed.") or when what is there is
/// no regular file ("File '<path>' cannot be replaced: '<it>' is not a
/// file.").
bool TargetOf(const std::string& path, std::string& target, std::string& error);

/// Why a save of `path` would be refused, to ask before anything is written:
/// the refusal of TargetOf, or "File '<path>' is read-only." for an existing
/// file without write permission. "" otherwise.
std::string Refusal(const std::string& path);

/// A fresh temporary name beside the file a save of `path` replaces (the
/// file is not created): for a copy that is not a replacement.
std::string TemporaryName(const std::string& path);

/// Makes the empty temporary file of a save of `path` (a fresh TemporaryName)
/// with the permission bits the saved file will have: those of the file it
/// replaces, or `newFileMode` for a new one (0: 0666 less the umask); the
/// owner may always read and write it until Commit. No other user can read
/// it before it holds those bits. False when it cannot be made, with the
/// reason in `error`: the refusal of TargetOf, or "Unable to write the file
/// '<path>': <the system's text>." ("No such file or directory" for a folder
/// that does not exist).
bool MakeTemporary(const std::string& path, mode_t newFileMode, std::string& temporary,
                   std::string& error);

/// Writes `lines` as Windows-1252 text with CR LF after each line. An existing
/// file without write permission is refused ("File '<path>' is read-only.");
/// a replaced file keeps its permission bits, a new one gets `newFileMode`
/// (0: 0666 less the umask).
Failure WriteLines(const std::string& path, const std::vector<std::string>& lines,
                   mode_t newFileMode, std::string& error);

/// Renames `temporary` (made by MakeTemporary(`path`)) over the file a save
/// of `path` replaces, after giving it that file's permission bits and
/// flushing it to disk, then flushes the folder, so the new name survives a
/// crash (a folder the file system cannot flush is left so: the file is
/// replaced all the same); on failure the temporary file is removed and
/// `error` says why. A read-only file is refused ("File '<path>' is
/// read-only.") and left as it is, as is a link that leads to no file or is
/// not followed (see TargetOf).
bool Commit(const std::string& temporary, const std::string& path, std::string& error);

/// "Error #" + errno + ": " + the system's text.
std::string ErrnoText(int number);

}  // namespace tavo::MReplaceFile

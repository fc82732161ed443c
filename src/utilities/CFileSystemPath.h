#pragma once

#include <string>

namespace tavo {

/// A folder path that is always an existing folder (or ""), which can be made
/// the process's current folder. Long and short path names are both the
/// canonical path here: the file system has no 8.3 names.
class CFileSystemPath {
public:
    const std::string& Path() const { return path_; }
    /// Stores the path made absolute; when it is no existing folder its parent
    /// folder is taken, and when that is none either the path becomes "".
    void SetPath(const std::string& path);
    /// Makes the path the current folder. False when the path is "" or the
    /// folder can no longer be entered (nothing changes then).
    bool Change() const;
    /// The canonical form of an existing path (absolute, links and "." and ".."
    /// resolved); "" when the path does not exist or the result exceeds 1024
    /// characters.
    std::string GetLongFilename(const std::string& pathToConvert) const;
    /// The same as `GetLongFilename`.
    std::string GetShortFilename(const std::string& pathToConvert) const;

private:
    std::string path_;
};

}  // namespace tavo

#pragma once

#include <filesystem>
#include <string>

namespace tavo {

/// Writes the files an archive run makes itself (its contents file) into its
/// run folder. Tests lend one whose n-th call fails.
class CArchiveFileWriter {
  public:
    virtual ~CArchiveFileWriter() = default;
    /// Creates `Path` as a new file (never one that exists, never through a
    /// link) holding `Bytes`, flushed and closed. False when any of that
    /// fails; a file begun is then removed.
    virtual bool WriteNewFile(const std::filesystem::path& Path, const std::string& Bytes);
};

}  // namespace tavo

#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace tavo {

/// The files a run keeps while it works, and the clean-up of those left by
/// processes that ended without removing theirs (a kill, a crash).
///
/// - A run folder "tavo-archive-<pid>-XXXXXX" in the work folder is held
///   with a lock on the folder for the run's life.
/// - An archive name is reserved by locking "<name>.zip.partial.lock" in the
///   archive folder first and then creating "<name>.zip.partial" exclusively;
///   the partial file is removed (or renamed to the final name) before the
///   lock file. So a partial file whose lock file is missing or not held
///   belongs to nobody.
/// Locks go with the process: a killed run leaves its files unlocked.
namespace MArchiveRunFiles {

/// A run folder held by this process; removed with everything in it when
/// the object ends.
class RunFolder {
  public:
    RunFolder() = default;
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;
    /// Makes and locks a new run folder in `workPath`; false with the reason.
    bool Make(const std::string& workPath, std::string& error);
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
    int lock_ = -1;
};

/// An archive name reserved by this process.
class Reservation {
  public:
    Reservation() = default;
    ~Reservation();
    Reservation(const Reservation&) = delete;
    Reservation& operator=(const Reservation&) = delete;
    /// Reserves `base` + n + ".zip" for the smallest n whose final name (in
    /// any letter case) and partial twin are free in `archivePath`.
    bool Reserve(const std::string& archivePath, const std::string& base, std::string& error);
    /// The final file name ("TAVOArchive_..._n.zip").
    const std::string& FinalName() const { return finalName_; }
    const std::filesystem::path& PartialPath() const { return partial_; }
    /// The partial file was renamed to the final name: it is not removed.
    void Keep() { keep_ = true; }
    bool Kept() const { return keep_; }
    /// Removes the partial file now (unless kept); the lock stays until the end.
    void RemovePartial();

  private:
    std::filesystem::path partial_, lockPath_;
    std::string finalName_;
    int lock_ = -1;
    bool keep_ = false;
};

/// True while a living run holds the reservation of the archive `name` of
/// `archivePath`: it has written the archive, or gives it that name, and has
/// not ended (its loads may not be marked archived yet).
bool BeingWritten(const std::string& archivePath, const std::string& name);

/// Removes the run folders in `workPath` whose process has ended; their paths.
std::vector<std::string> RemoveStaleRunFolders(const std::string& workPath);
/// Removes the partial archives (and their lock files) in `archivePath`
/// that no living run holds; their names.
std::vector<std::string> RemoveStalePartials(const std::string& archivePath);

}  // namespace MArchiveRunFiles
}  // namespace tavo

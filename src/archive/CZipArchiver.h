#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace tavo {

/// Result codes of the zip component (texts in MXceedHelper::ZipResultText).
namespace ZipResult {
inline constexpr int32_t Success = 0;
inline constexpr int32_t SeekFailed = 501;
inline constexpr int32_t PrematureEnd = 502;
inline constexpr int32_t CannotOpen = 503;
inline constexpr int32_t TempFile = 504;
inline constexpr int32_t ReadFailed = 505;
inline constexpr int32_t WriteFailed = 507;
inline constexpr int32_t MoveFailed = 508;
inline constexpr int32_t NothingProcessed = 509;
inline constexpr int32_t OutOfMemory = 511;
inline constexpr int32_t Aborted = 518;
inline constexpr int32_t InvalidZip = 519;
inline constexpr int32_t FilesSkipped = 527;
inline constexpr int32_t Unexpected = 999;
}  // namespace ZipResult

/// Why a listed member was passed over (the "skipping reason" of a skip).
enum class EZipSkipReason : int32_t {
    NotFound = 1,
    MethodNotSupported = 2,
    NotABareName = 3,
    NoFreeSpace = 4,
    ReadFailed = 5,
    WriteFailed = 6,
    LargerThanDeclared = 7,
};

/// Compression methods as the archiving settings name them.
namespace ZipMethod {
inline constexpr int32_t Stored = 0;
inline constexpr int32_t Deflate = 8;
inline constexpr int32_t Deflate64 = 9;
inline constexpr int32_t Bzip2 = 12;
inline constexpr int32_t BurrowsWheeler = 18;
}  // namespace ZipMethod

/// The code of a libzip error (ZIP_ER_*) among the component's result codes.
int32_t ZipResultOfLibzipError(int zipError);

/// The zip component of load archiving, over libzip: one archive file, a list
/// of files to process, a level and a method; zip, unzip, list and read one
/// member into memory, each returning a result code (0 for success).
///
/// Members always carry bare file names and the Unix mode of a private file
/// (0600), whatever the mode of the file they were read from. Unzip writes
/// only members whose names are bare (no "/", "\" or ".."), into the unzip
/// folder, creating each file without following a link and refusing one
/// larger than the folder's free space: the bytes actually written are
/// counted, and a member is passed over (its file removed) once they exceed the size the archive
/// declares for it or the free space found before it was written. Each
/// member passed over is reported through `SkippingFile` and makes the
/// result 527.
class CZipArchiver {
  public:
    CZipArchiver() = default;
    virtual ~CZipArchiver() = default;
    CZipArchiver(const CZipArchiver&) = delete;
    CZipArchiver& operator=(const CZipArchiver&) = delete;

    void SetZipFilename(const std::string& path) { zipFilename_ = path; }
    const std::string& ZipFilename() const { return zipFilename_; }
    /// Replaces the list; an empty text empties it.
    void SetFilesToProcess(const std::string& item);
    /// Appends a path, a member name or a wildcard path ("*" and "?" in the
    /// file name, matched without regard to case).
    void AddFilesToProcess(const std::string& item);
    const std::vector<std::string>& FilesToProcess() const { return files_; }
    /// 1 to 9; others are kept within that range.
    void SetCompressionLevel(int32_t level);
    /// 0 none, 8 deflate, 9 deflate64 (written as deflate), 12 or 18 bzip2.
    void SetCompressionMethod(int32_t method) { method_ = method; }
    void SetUnzipToFolder(const std::string& folder) { unzipFolder_ = folder; }
    /// Set by a handler to stop the operation at the next file (result 518).
    void SetAbort(bool abort) { abort_ = abort; }

    /// Adds the listed files under their bare names, creating the archive
    /// when missing; 509 when no file matched.
    virtual int32_t Zip();
    /// Adds the member `MemberName` (a bare name) whose bytes `Produce`
    /// writes to the stream it is given, creating the archive when missing.
    /// The bytes are compressed at the level and method and written by a
    /// thread of the component's own as they come, while `Produce` runs on
    /// the caller's thread, which waits when it is a few megabytes ahead.
    /// Nothing is written when `Produce` returns False or throws (518, or
    /// the exception), or when the archive cannot be written (its code; the
    /// stream then refuses further bytes).
    virtual int32_t ZipStream(const std::string& MemberName,
                              const std::function<bool(std::ostream&)>& Produce);
    /// Adds every member of the zip files `zipFiles` as it is stored there
    /// (its method and its compressed data copied, not compressed again), in
    /// one write of the archive; 509 when the list is empty.
    virtual int32_t AddMembersOf(const std::vector<std::string>& zipFiles);
    /// Extracts the listed members (names or wildcards) into the unzip folder.
    virtual int32_t Unzip();
    /// The archive's member names, in the order of the central directory.
    virtual int32_t ListContents(std::vector<std::string>& names);
    /// Reads the member `name` (compared without regard to case) whole into
    /// `bytes`; a missing member is reported as a skip (527).
    virtual int32_t ReadMember(const std::string& name, std::string& bytes);
    /// Reads the member `name` (compared without regard to case) through the
    /// decompressor as the stream given to `Consume`, a megabyte at a time;
    /// what `Consume` leaves unread is read afterwards, so the member's CRC is
    /// checked. A missing member is a skip (527), a read error or a CRC that
    /// does not match gives its code (505); `Consume` returning False gives
    /// 518 at once (the rest is not read), or the code of a read error met.
    virtual int32_t ReadMemberStream(const std::string& name,
                                     const std::function<bool(std::istream&)>& Consume);

    /// The text of a skipping reason.
    static std::string SkippingReasonText(int32_t reason);

    /// Each member or file passed over: its name and the reason.
    std::function<void(const std::string& name, int32_t reason)> SkippingFile;

  private:
    int32_t Skip(const std::string& name, EZipSkipReason reason);
    /// ReadMemberStream's work (ReadMember reads through it too).
    int32_t StreamMember(const std::string& name, const std::function<bool(std::istream&)>& Consume);
    int32_t ExtractOne(void* archive, int64_t index, const std::string& name, bool& skipped);

    std::string zipFilename_;
    std::vector<std::string> files_;
    int32_t level_ = 6;
    int32_t method_ = ZipMethod::Deflate;
    std::string unzipFolder_;
    bool abort_ = false;
};

}  // namespace tavo

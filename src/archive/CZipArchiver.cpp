/*
 * Writes, lists and reads zip archives through libzip and turns libzip's errors into ZipResult
 * codes. The writing methods collect their members in an open archive, and zip_close alone puts
 * them on disk, so an early return drops the changes. ZipStream runs that close on a second
 * thread, fed through a bounded channel by the caller's function. Reading goes through
 * StreamMember, which checks the member to its end, or through Unzip, which picks entries and has
 * ExtractOne write each one. Problems with a single file go through Skip to the SkippingFile
 * handler. The abort flag is looked at between files, not within one.
 */
#include "CZipArchiver.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <istream>
#include <iterator>
#include <ostream>
#include <streambuf>
#include <thread>

#include "utilities/CFileSystemFileList.h"

namespace tavo {
namespace {

// zip_discard closes without writing, so every return before a successful zip_close leaves the
// archive file as it was. After a successful zip_close the handle is already freed, and the owner
// must call release() or it would be freed twice. A failed zip_close leaves the handle open, and
// it is then discarded here.
struct ArchiveCloser {
    void operator()(zip_t* za) const {
        if (za) zip_discard(za);
    }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveCloser>;

// A member handle must go before its archive, so a MemberPtr is declared after the ArchivePtr it
// was opened from.
struct FileCloser {
    void operator()(zip_file_t* f) const {
        if (f) zip_fclose(f);
    }
};
using MemberPtr = std::unique_ptr<zip_file_t, FileCloser>;

// Only * and ? make a pattern. A name with a bracket but neither of these is compared literally,
// although fnmatch would give the bracket a meaning.
bool HasWildcard(const std::string& name) {
    return name.find_first_of("*?") != std::string::npos;
}

// Cuts at the last separator of either kind: "in\day/a.txt" gives "a.txt", and a path that ends in
// a separator gives an empty text.
std::string BareName(const std::string& path) {
    const auto cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Refuses ".." anywhere in the name, so "a..b" is refused as well as "..".
bool IsBareName(const std::string& name) {
    return !name.empty() && name.find_first_of("/\\") == std::string::npos &&
           name.find("..") == std::string::npos;
}

// The bytes are taken as unsigned char because tolower is undefined for negative values other than
// EOF.
bool SameNameNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// Without FNM_PATHNAME a * also matches a slash, so "*.txt" matches the stored name "sub/a.txt";
// Unzip then refuses such an entry by its own check.
bool Matches(const std::string& pattern, const std::string& name) {
    if (!HasWildcard(pattern)) return SameNameNoCase(pattern, name);
    return fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

/// zlib's Z_DATA_ERROR, which libzip 1.7 passes on as the system code of a
/// ZIP_ER_ZLIB for deflate data that does not decode (later versions report
/// ZIP_ER_COMPRESSED_DATA).
constexpr int kZlibDataError = -3;

// The error belongs to the archive or member handle, so the code must be taken while that handle
// is still open.
int32_t ErrorOf(zip_error_t* error) {
    const int code = zip_error_code_zip(error);
    if (code == ZIP_ER_ZLIB && zip_error_code_system(error) == kZlibDataError)
        return ZipResult::ReadFailed;
    return ZipResultOfLibzipError(code);
}

// A failed zip_open returns no archive to ask, only this plain code without a system code, so
// ErrorOf cannot be used.
int32_t OpenError(int code) {
    return ZipResultOfLibzipError(code);
}

}  // namespace

// Works on the libzip code alone. ZIP_ER_ZLIB therefore falls to Unexpected here, and callers that
// can meet damaged deflate data go through ErrorOf. Any code not listed is also Unexpected.
int32_t ZipResultOfLibzipError(int zipError) {
    switch (zipError) {
        case ZIP_ER_OK: return ZipResult::Success;
        case ZIP_ER_NOENT:
        case ZIP_ER_OPEN: return ZipResult::CannotOpen;
        case ZIP_ER_NOZIP:
        case ZIP_ER_INCONS: return ZipResult::InvalidZip;
        case ZIP_ER_SEEK: return ZipResult::SeekFailed;
        case ZIP_ER_EOF: return ZipResult::PrematureEnd;
        case ZIP_ER_READ:
        case ZIP_ER_CRC:
        case ZIP_ER_COMPRESSED_DATA: return ZipResult::ReadFailed;
        case ZIP_ER_TMPOPEN: return ZipResult::TempFile;
        case ZIP_ER_WRITE:
        case ZIP_ER_CLOSE: return ZipResult::WriteFailed;
        case ZIP_ER_RENAME: return ZipResult::MoveFailed;
        case ZIP_ER_MEMORY: return ZipResult::OutOfMemory;
        case ZIP_ER_CANCELLED: return ZipResult::Aborted;
        default: return ZipResult::Unexpected;
    }
}

// Replaces the whole list; an empty item just clears it.
void CZipArchiver::SetFilesToProcess(const std::string& item) {
    files_.clear();
    if (!item.empty()) files_.push_back(item);
}

void CZipArchiver::AddFilesToProcess(const std::string& item) {
    if (!item.empty()) files_.push_back(item);
}

void CZipArchiver::SetCompressionLevel(int32_t level) {
    // Values outside the range are moved to the nearer end: 0 becomes 1 and 12 becomes 9.
    level_ = std::clamp(level, 1, 9);
}

// The handler gets the reason as a number, so a value outside the enum can arrive here; it passes
// the switch and gets the last text.
std::string CZipArchiver::SkippingReasonText(int32_t reason) {
    switch (static_cast<EZipSkipReason>(reason)) {
        case EZipSkipReason::NotFound: return "The file was not found.";
        case EZipSkipReason::MethodNotSupported:
            return "The file is compressed with a method that cannot be read.";
        case EZipSkipReason::NotABareName:
            return "The file name holds a folder or a parent folder reference.";
        case EZipSkipReason::NoFreeSpace:
            return "There is not enough free space in the destination folder for the file.";
        case EZipSkipReason::ReadFailed: return "The file could not be read.";
        case EZipSkipReason::WriteFailed: return "The file could not be written.";
        case EZipSkipReason::LargerThanDeclared:
            return "The file holds more bytes than the archive declares for it.";
    }
    return "Unknown reason.";
}

// Always returns FilesSkipped, so a method that works on one file can return the call itself. The
// handler is optional.
int32_t CZipArchiver::Skip(const std::string& name, EZipSkipReason reason) {
    if (SkippingFile) SkippingFile(name, static_cast<int32_t>(reason));
    return ZipResult::FilesSkipped;
}

namespace {

/// libzip's method of one of the component's methods.
int32_t MethodOf(int32_t method) {
    // Any method other than the three named here is written as deflate.
    if (method == ZipMethod::Stored) return ZIP_CM_STORE;
    if (method == ZipMethod::Bzip2 || method == ZipMethod::BurrowsWheeler) return ZIP_CM_BZIP2;
    return ZIP_CM_DEFLATE;
}

/// The level libzip is given (0 for stored members).
zip_uint32_t LevelOf(int32_t method, int32_t level) {
    return MethodOf(method) == ZIP_CM_STORE ? 0 : static_cast<zip_uint32_t>(level);
}

/// The external attributes of every member written: a regular file that its
/// owner alone may read and write (Unix mode 0600 in the upper 16 bits), as
/// the archive itself is, so that an extracted member holding usage rows is
/// private too (libzip gives 0666 unless told).
constexpr zip_uint32_t kPrivateMemberAttributes = static_cast<zip_uint32_t>(S_IFREG | 0600) << 16;

/// Makes the member at `index` private (kPrivateMemberAttributes); false on
/// a libzip error, which `za` keeps.
bool MakeMemberPrivate(zip_t* za, zip_int64_t index) {
    return zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                            kPrivateMemberAttributes) == 0;
}

/// Sets the member at `index` private and compressed by `method` (one of
/// the component's methods) at `level`; false on a libzip error, which `za`
/// keeps.
bool PrepareMember(zip_t* za, zip_int64_t index, int32_t method, int32_t level) {
    return MakeMemberPrivate(za, index) &&
           zip_set_file_compression(za, static_cast<zip_uint64_t>(index), MethodOf(method),
                                    LevelOf(method, level)) == 0;
}

/// Opens (or creates) an archive to add members to; an empty file (a
/// reserved name) is an empty archive.
zip_t* OpenForWriting(const std::string& path, int& error) {
    struct stat existing {};
    // Truncation is asked for only when the file is a regular one of 0 bytes. With any other
    // content the existing members must stay, since new ones are added to them.
    const bool empty = ::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
                       existing.st_size == 0;
    return zip_open(path.c_str(), ZIP_CREATE | (empty ? ZIP_TRUNCATE : 0), &error);
}

/// The bytes of a member passed from the thread that makes them to libzip
/// compressing them on another: a few chunks in flight at most, so the maker
/// waits when it runs ahead.
class ByteChannel {
  public:
    // 1,048,576 bytes. With MaxChunks at 4 the queue holds at most 4 MiB, besides the chunk the
    // maker is filling.
    static constexpr std::size_t ChunkBytes = 1 << 20;

    /// The maker's side: hands over a chunk, waiting while the channel is
    /// full; false once the reader has stopped.
    bool Push(std::string chunk) {
        std::unique_lock lock(mutex_);
        // A stop must also end the wait, or a maker blocked on a full queue would hang once the
        // writer has failed.
        changed_.wait(lock, [&] { return stopped_ || chunks_.size() < MaxChunks; });
        if (stopped_) return false;
        chunks_.push_back(std::move(chunk));
        // Both sides wait on the same condition variable, hence notify_all.
        changed_.notify_all();
        return true;
    }
    /// The end of the bytes: all of them (`complete`) or the maker failed.
    void Finish(bool complete) {
        // Chunks still queued are kept: Read hands them out before it looks at complete_.
        std::lock_guard lock(mutex_);
        finished_ = true;
        complete_ = complete;
        changed_.notify_all();
    }
    /// The reader's side: up to `len` bytes, waiting for them; 0 at the end,
    /// -1 when the maker failed.
    zip_int64_t Read(char* data, zip_uint64_t len) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return !chunks_.empty() || finished_; });
        // Reached with an empty queue only after Finish. The error set here makes zip_close fail,
        // so a member that was cut short does not get into the archive.
        if (chunks_.empty()) {
            if (complete_) return 0;
            zip_error_set(&error_, ZIP_ER_READ, ECANCELED);
            return -1;
        }
        std::string& front = chunks_.front();
        // The reader may ask for less than a chunk: with len 65,536 a full chunk takes 16 reads,
        // and offset_ marks how far it has got. The chunk leaves the queue only when it is used
        // up, which frees a place for the maker.
        const std::size_t n = std::min<std::size_t>(len, front.size() - offset_);
        std::copy_n(front.data() + offset_, n, data);
        offset_ += n;
        if (offset_ == front.size()) {
            chunks_.pop_front();
            offset_ = 0;
            changed_.notify_all();
        }
        return static_cast<zip_int64_t>(n);
    }
    /// The reader has ended (written or failed): the maker's chunks are
    /// refused from now on. True when the maker had not finished by then.
    bool Stop() {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        // No one will read these any more; dropping them frees the memory while the maker may
        // still be running.
        chunks_.clear();
        changed_.notify_all();
        // Tells who ended first, which ZipStream needs to choose between the two sides' errors.
        return !finished_;
    }
    zip_error_t* Error() { return &error_; }

    ByteChannel() { zip_error_init(&error_); }
    ~ByteChannel() { zip_error_fini(&error_); }
    ByteChannel(const ByteChannel&) = delete;
    ByteChannel& operator=(const ByteChannel&) = delete;

  private:
    static constexpr std::size_t MaxChunks = 4;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> chunks_;
    // Bytes of the front chunk already handed out; smaller than that chunk whenever the lock is
    // free.
    std::size_t offset_ = 0;
    bool finished_ = false, complete_ = false, stopped_ = false;
    zip_error_t error_;
};

/// The stream buffer the maker writes to: full chunks go to the channel.
class ChannelBuffer : public std::streambuf {
  public:
    // There is no flush on destruction: bytes still in the buffer reach the channel only through
    // sync, so the user of the stream must flush it.
    explicit ChannelBuffer(ByteChannel& channel) : channel_(channel) { Reset(); }

  protected:
    // Called when the buffer is full. Send empties it first, so there is room for ch afterwards. A
    // refused chunk returns eof, which puts the stream in a failed state and lets the producing
    // function notice that the writer has stopped.
    int_type overflow(int_type ch) override {
        if (!Send()) return traits_type::eof();
        if (traits_type::eq_int_type(ch, traits_type::eof())) return traits_type::not_eof(ch);
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
        return ch;
    }
    int sync() override { return Send() ? 0 : -1; }

  private:
    void Reset() {
        // setp points into chunk_, so both must be renewed together after each hand-over.
        chunk_.resize(ByteChannel::ChunkBytes);
        setp(chunk_.data(), chunk_.data() + chunk_.size());
    }
    bool Send() {
        const auto n = static_cast<std::size_t>(pptr() - pbase());
        // An empty chunk must not be pushed: Read would return 0 for it, which libzip takes as the
        // end of the member.
        if (n == 0) return true;
        // Cuts the chunk to what was written, so that a last part of 300 bytes goes out as 300 and
        // not as a full chunk.
        chunk_.resize(n);
        const bool taken = channel_.Push(std::move(chunk_));
        chunk_ = std::string();
        // Done for a refused chunk too, because the old pointers went with the moved text.
        Reset();
        return taken;
    }

    ByteChannel& channel_;
    std::string chunk_;
};

/// libzip's source of a member read from a channel (size unknown until the end).
zip_int64_t ChannelSource(void* userdata, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* channel = static_cast<ByteChannel*>(userdata);
    switch (cmd) {
        // These must not touch the channel. It is a local of ZipStream declared after the archive,
        // so it is already gone when the archive is discarded and libzip frees the source.
        case ZIP_SOURCE_OPEN:
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_READ:
            return channel->Read(static_cast<char*>(data), len);
        case ZIP_SOURCE_STAT: {
            auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, len, channel->Error());
            if (st == nullptr) return -1;
            zip_stat_init(st);
            // Only the time is marked valid. The size stays unset, as it is not known before the
            // maker ends.
            st->mtime = std::time(nullptr);
            st->valid |= ZIP_STAT_MTIME;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(channel->Error(), data, len);
        case ZIP_SOURCE_SUPPORTS:
            // The list of commands ends with -1. Seeking is not among them, so the bytes can be
            // read through only once.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ,
                                                  ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                                  ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default:
            zip_error_set(channel->Error(), ZIP_ER_OPNOTSUPP, 0);
            return -1;
    }
}

}  // namespace

int32_t CZipArchiver::ZipStream(const std::string& MemberName,
                                const std::function<bool(std::ostream&)>& Produce) {
    if (!IsBareName(MemberName)) return Skip(MemberName, EZipSkipReason::NotABareName);
    if (abort_) return ZipResult::Aborted;
    int openError = 0;
    ArchivePtr za(OpenForWriting(zipFilename_, openError));
    if (!za) return OpenError(openError);
    ByteChannel channel;
    zip_source_t* source = zip_source_function(za.get(), ChannelSource, &channel);
    if (!source) return ErrorOf(zip_get_error(za.get()));
    // An existing member of the same name is replaced. On success the archive owns the source; on
    // failure it still belongs to this method and must be freed here.
    const zip_int64_t index = zip_file_add(za.get(), MemberName.c_str(), source, ZIP_FL_OVERWRITE);
    if (index < 0) {
        zip_source_free(source);
        return ErrorOf(zip_get_error(za.get()));
    }
    if (!PrepareMember(za.get(), index, method_, level_)) return ErrorOf(zip_get_error(za.get()));

    // libzip compresses and writes on its own thread as the bytes come.
    int32_t written = ZipResult::Success;
    bool stoppedFirst = false;
    // The thread uses za, written and stoppedFirst by reference without a lock. This method must
    // not touch them between here and join().
    std::thread writer([&] {
        if (zip_close(za.get()) == 0) {
            za.release();
        } else {
            written = ErrorOf(zip_get_error(za.get()));
        }
        // Needed after a failure to wake and refuse the maker; written is set before it.
        stoppedFirst = channel.Stop();
    });
    bool produced = false;
    try {
        ChannelBuffer buffer(channel);
        std::ostream out(&buffer);
        // The flush sends the last, partly filled chunk, and a refusal there counts as not
        // produced.
        produced = Produce(out) && out.flush();
    } catch (...) {
        // The reader must be told and the thread joined before the exception goes on: destroying a
        // running std::thread ends the process, and without Finish the join would wait forever.
        // The failed read keeps the archive file unchanged.
        channel.Finish(false);
        writer.join();
        throw;
    }
    channel.Finish(produced);
    writer.join();
    // When the maker fails first, libzip reports a read error that is only a consequence, so the
    // result is Aborted. When the writer fails first, for instance on a full disk, Push is refused
    // and Produce fails because of that; stoppedFirst is then true and the writer's own error is
    // returned.
    if (written != ZipResult::Success && (produced || stoppedFirst)) return written;
    return produced ? ZipResult::Success : ZipResult::Aborted;
}

int32_t CZipArchiver::Zip() {
    // The files named by the list, each once, in list order.
    std::vector<std::string> paths;
    int32_t result = ZipResult::Success;
    for (const auto& item : files_) {
        const std::string bare = BareName(item);
        if (HasWildcard(bare)) {
            CFileSystemFileList list;
            list.Initialize(item);
            const std::string folder = item.substr(0, item.size() - bare.size());
            for (long i = 1; i <= list.FileCount(); ++i)
                paths.push_back(folder + list.FileAt(i).FileName);
            continue;
        }
        struct stat st {};
        // A folder or another special file is reported as not found too. The other items still go
        // in, and the final result stays FilesSkipped.
        if (::stat(item.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            result = Skip(item, EZipSkipReason::NotFound);
            continue;
        }
        paths.push_back(item);
    }
    // Comes before the archive is opened, so no file is created for an empty list. It also wins
    // over FilesSkipped when every item was skipped.
    if (paths.empty()) return ZipResult::NothingProcessed;

    int openError = 0;
    ArchivePtr za(OpenForWriting(zipFilename_, openError));
    if (!za) return OpenError(openError);
    for (const auto& path : paths) {
        if (abort_) return ZipResult::Aborted;
        // Start 0 and length -1 mean the whole file. libzip reads it during zip_close, so the file
        // must stay in place until then.
        zip_source_t* source = zip_source_file(za.get(), path.c_str(), 0, -1);
        if (!source) return ErrorOf(zip_get_error(za.get()));
        // The member gets the name without its folder, so of two paths with the same bare name the
        // later one replaces the earlier.
        const zip_int64_t index =
            zip_file_add(za.get(), BareName(path).c_str(), source, ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            return ErrorOf(zip_get_error(za.get()));
        }
        if (!PrepareMember(za.get(), index, method_, level_))
            return ErrorOf(zip_get_error(za.get()));
    }
    if (zip_close(za.get()) != 0) return ErrorOf(zip_get_error(za.get()));
    za.release();
    return result;
}

int32_t CZipArchiver::AddMembersOf(const std::vector<std::string>& zipFiles) {
    if (zipFiles.empty()) return ZipResult::NothingProcessed;
    // The source archives stay open until the archive is written (declared
    // first, so they are closed after it).
    std::vector<ArchivePtr> sources;
    int openError = 0;
    ArchivePtr za(OpenForWriting(zipFilename_, openError));
    if (!za) return OpenError(openError);
    for (const auto& file : zipFiles) {
        if (abort_) return ZipResult::Aborted;
        // Opened for reading only; a source file that cannot be opened ends the whole call, and
        // nothing of the earlier ones is written.
        ArchivePtr source(zip_open(file.c_str(), ZIP_RDONLY, &openError));
        if (!source) return OpenError(openError);
        const zip_int64_t count = zip_get_num_entries(source.get(), 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            const char* name = zip_get_name(source.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
            if (!name) return ErrorOf(zip_get_error(source.get()));
            zip_stat_t st;
            zip_stat_init(&st);
            if (zip_stat_index(source.get(), static_cast<zip_uint64_t>(i), 0, &st) != 0)
                return ErrorOf(zip_get_error(source.get()));
            // The whole member, its compressed bytes copied as they are.
            zip_source_t* member = zip_source_zip(za.get(), source.get(), static_cast<zip_uint64_t>(i),
                                                  ZIP_FL_COMPRESSED, 0, -1);
            if (!member) return ErrorOf(zip_get_error(za.get()));
            // A member whose name is already present, from the target or from an earlier source,
            // is replaced by this one.
            const zip_int64_t index = zip_file_add(za.get(), name, member, ZIP_FL_OVERWRITE);
            if (index < 0) {
                zip_source_free(member);
                return ErrorOf(zip_get_error(za.get()));
            }
            // The new entry keeps the member's method: with libzip's default
            // a stored member would be deflated on the way.
            if (!MakeMemberPrivate(za.get(), index) ||
                zip_set_file_compression(za.get(), static_cast<zip_uint64_t>(index),
                                         static_cast<zip_int32_t>(st.comp_method), 0) != 0)
                return ErrorOf(zip_get_error(za.get()));
        }
        // Moving the pointer does not move the zip_t behind it, so the members added above stay
        // valid.
        sources.push_back(std::move(source));
    }
    if (zip_close(za.get()) != 0) return ErrorOf(zip_get_error(za.get()));
    za.release();
    return ZipResult::Success;
}

// Gives the names as stored, with folders where the archive has them. After an error in the loop
// the names read so far remain in the list.
int32_t CZipArchiver::ListContents(std::vector<std::string>& names) {
    names.clear();
    int openError = 0;
    ArchivePtr za(zip_open(zipFilename_.c_str(), ZIP_RDONLY, &openError));
    if (!za) return OpenError(openError);
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(za.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (!name) return ErrorOf(zip_get_error(za.get()));
        names.emplace_back(name);
    }
    return ZipResult::Success;
}

namespace {

/// Index of the member named `name` (without regard to case), -1 when none.
zip_int64_t FindMember(zip_t* za, const std::string& name) {
    const zip_int64_t count = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* stored = zip_get_name(za, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (stored && SameNameNoCase(stored, name)) return i;
    }
    return -1;
}

}  // namespace

namespace {

/// The decompressed bytes of an open member as a stream buffer; a read
/// error ends the stream and is kept.
class MemberBuffer : public std::streambuf {
  public:
    // The member handle is borrowed and must outlive the buffer.
    explicit MemberBuffer(zip_file_t* member) : member_(member), buffer_(1 << 20) {}
    /// Reads what the reader left, so the member's CRC is checked; false on
    /// a read error (also one met before).
    bool Drain() {
        // libzip compares the CRC when the end of the member is reached, so the data counts as
        // checked only after reading to the end.
        while (!failed_ && Fill()) {
        }
        return !failed_;
    }
    /// True once a read failed.
    bool Failed() const { return failed_; }

  protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        return Fill() ? traits_type::to_int_type(*gptr()) : traits_type::eof();
    }

  private:
    // The end (0) and an error (-1) both stop the stream, so a reader sees the same eof for both;
    // failed_ is what tells them apart. It is never reset, and no further read is tried after an
    // error.
    bool Fill() {
        if (failed_) return false;
        const zip_int64_t n = zip_fread(member_, buffer_.data(), buffer_.size());
        if (n < 0) failed_ = true;
        if (n <= 0) return false;
        setg(buffer_.data(), buffer_.data(), buffer_.data() + n);
        return true;
    }

    zip_file_t* member_;
    std::vector<char> buffer_;
    bool failed_ = false;
};

}  // namespace

int32_t CZipArchiver::ReadMember(const std::string& name, std::string& bytes) {
    bytes.clear();
    const int32_t code = StreamMember(name, [&](std::istream& in) {
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        return true;
    });
    // A read error shows up only after part of the text is stored, so that part is dropped.
    if (code != ZipResult::Success) bytes.clear();
    return code;
}

int32_t CZipArchiver::ReadMemberStream(const std::string& name,
                                       const std::function<bool(std::istream&)>& Consume) {
    return StreamMember(name, Consume);
}

int32_t CZipArchiver::StreamMember(const std::string& name,
                                   const std::function<bool(std::istream&)>& Consume) {
    int openError = 0;
    ArchivePtr za(zip_open(zipFilename_.c_str(), ZIP_RDONLY, &openError));
    if (!za) return OpenError(openError);
    const zip_int64_t index = FindMember(za.get(), name);
    if (index < 0) return Skip(name, EZipSkipReason::NotFound);
    MemberPtr member(zip_fopen_index(za.get(), static_cast<zip_uint64_t>(index), 0));
    if (!member) {
        // An encrypted member is reported with the same reason as an unknown compression method.
        const int code = zip_error_code_zip(zip_get_error(za.get()));
        if (code == ZIP_ER_COMPNOTSUPP || code == ZIP_ER_ENCRNOTSUPP)
            return Skip(name, EZipSkipReason::MethodNotSupported);
        return ZipResultOfLibzipError(code);
    }
    MemberBuffer buffer(member.get());
    std::istream in(&buffer);
    if (!Consume(in)) {
        // A reader that stops is not made to read the rest; one that stopped
        // at a read error gets that error.
        if (buffer.Failed()) return ErrorOf(zip_file_get_error(member.get()));
        return ZipResult::Aborted;
    }
    // Consume may have read only the start; the rest is read here for the CRC check. It has used
    // the bytes by then, so the caller must rely on this result before keeping what was made from
    // them.
    if (!buffer.Drain()) return ErrorOf(zip_file_get_error(member.get()));
    return ZipResult::Success;
}

// With `skipped` true the problem concerns this file alone, and Unzip goes on with the next; any
// other failure code ends the whole run. `name` must be a bare name, which Unzip checks before the
// call.
int32_t CZipArchiver::ExtractOne(void* archive, int64_t index, const std::string& name,
                                 bool& skipped) {
    skipped = false;
    auto* za = static_cast<zip_t*>(archive);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, static_cast<zip_uint64_t>(index), 0, &st) != 0)
        return ErrorOf(zip_get_error(za));
    struct statvfs fs {};
    if (::statvfs(unzipFolder_.c_str(), &fs) != 0) {
        skipped = true;
        return Skip(name, EZipSkipReason::WriteFailed);
    }
    // Blocks open to ordinary users times the block size: 1,000 blocks of 4,096 bytes give
    // 4,096,000. It is taken once, before an old file of this name is removed.
    const auto freeBytes =
        static_cast<zip_uint64_t>(fs.f_bavail) * static_cast<zip_uint64_t>(fs.f_frsize);
    const bool declared = (st.valid & ZIP_STAT_SIZE) != 0;
    if (declared && st.size > freeBytes) {
        skipped = true;
        return Skip(name, EZipSkipReason::NoFreeSpace);
    }
    MemberPtr member(zip_fopen_index(za, static_cast<zip_uint64_t>(index), 0));
    if (!member) {
        const int code = zip_error_code_zip(zip_get_error(za));
        if (code == ZIP_ER_COMPNOTSUPP || code == ZIP_ER_ENCRNOTSUPP) {
            skipped = true;
            return Skip(name, EZipSkipReason::MethodNotSupported);
        }
        return ZipResultOfLibzipError(code);
    }
    // The folder is held open so that removing, creating and cleaning up all act in the same
    // folder, even if its path changes meanwhile.
    const int dir = ::open(unzipFolder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        skipped = true;
        return Skip(name, EZipSkipReason::WriteFailed);
    }
    ::unlinkat(dir, name.c_str(), 0);
    // The old file was removed just before, since O_EXCL fails on any existing name. Together with
    // O_NOFOLLOW it makes sure that a new file is created and no link is written through.
    const int fd = ::openat(dir, name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        ::close(dir);
        skipped = true;
        return Skip(name, EZipSkipReason::WriteFailed);
    }
    int32_t result = ZipResult::Success;
    // A crafted archive may declare fewer bytes than its member inflates to:
    // what is written is counted against the declared size and the free space.
    std::optional<EZipSkipReason> overrun;
    zip_uint64_t total = 0;
    char buffer[65536];
    for (;;) {
        const zip_int64_t n = zip_fread(member.get(), buffer, sizeof buffer);
        if (n < 0) {
            result = ErrorOf(zip_file_get_error(member.get()));
            break;
        }
        if (n == 0) break;
        total += static_cast<zip_uint64_t>(n);
        // Tested before the write. With 100,000 bytes declared, the first 65,536 are written; a
        // second full read brings the total to 131,072, and the loop ends without writing it.
        if (declared && total > st.size) {
            overrun = EZipSkipReason::LargerThanDeclared;
            break;
        }
        if (total > freeBytes) {
            overrun = EZipSkipReason::NoFreeSpace;
            break;
        }
        const char* p = buffer;
        std::size_t left = static_cast<std::size_t>(n);
        while (left > 0) {
            // write may take only part of the bytes or be interrupted by a signal, so the loop
            // goes on with the rest. A return of 0 counts as failure, as it would otherwise repeat
            // without end.
            const ssize_t w = ::write(fd, p, left);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                result = ZipResult::WriteFailed;
                break;
            }
            p += w;
            left -= static_cast<std::size_t>(w);
        }
        // The break above leaves only the inner loop.
        if (result != ZipResult::Success) break;
    }
    // Some file systems report a failed write only at close. An error found earlier is kept.
    if (::close(fd) != 0 && result == ZipResult::Success) result = ZipResult::WriteFailed;
    // No partly written file stays behind; the descriptor is closed first, and the folder is still
    // open for the removal.
    if (result != ZipResult::Success || overrun) ::unlinkat(dir, name.c_str(), 0);
    ::close(dir);
    if (!overrun) return result;
    skipped = true;
    return Skip(name, *overrun);
}

int32_t CZipArchiver::Unzip() {
    int openError = 0;
    ArchivePtr za(zip_open(zipFilename_.c_str(), ZIP_RDONLY, &openError));
    if (!za) return OpenError(openError);
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    bool anySkipped = false;
    bool anyDone = false;
    for (const auto& item : files_) {
        const std::string pattern = BareName(item);
        if (!IsBareName(item) && !HasWildcard(pattern)) {
            anySkipped = true;
            Skip(item, EZipSkipReason::NotABareName);
            continue;
        }
        bool found = false;
        for (zip_int64_t i = 0; i < count; ++i) {
            if (abort_) return ZipResult::Aborted;
            const char* stored = zip_get_name(za.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
            if (!stored) continue;
            const std::string storedName = stored;
            if (!Matches(HasWildcard(pattern) ? pattern : item, storedName)) continue;
            // Set before the name check, so an entry refused for its folder is not also reported
            // as not found.
            found = true;
            if (!IsBareName(storedName)) {
                anySkipped = true;
                Skip(storedName, EZipSkipReason::NotABareName);
                continue;
            }
            bool skipped = false;
            // A plain name writes the file under the listed name.
            const std::string target = HasWildcard(pattern) ? storedName : item;
            const int32_t r = ExtractOne(za.get(), i, target, skipped);
            // A plain name goes on searching after a skip, so a later entry of the same name may
            // still be extracted.
            if (skipped) {
                anySkipped = true;
                continue;
            }
            // Ends the run; files extracted before stay in the folder.
            if (r != ZipResult::Success) return r;
            anyDone = true;
            if (!HasWildcard(pattern)) break;
        }
        if (!found) {
            anySkipped = true;
            Skip(item, EZipSkipReason::NotFound);
        }
    }
    // One skip decides the result even when other files were extracted. Each item ends in a skip
    // or an extracted file, so NothingProcessed is left for an empty list.
    if (anySkipped) return ZipResult::FilesSkipped;
    if (!anyDone) return ZipResult::NothingProcessed;
    return ZipResult::Success;
}

}  // namespace tavo

#include "CZipArchiver.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "utilities/CFileSystemFileList.h"

namespace tavo {
namespace {

struct ArchiveCloser {
    void operator()(zip_t* za) const {
        if (za) zip_discard(za);
    }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveCloser>;

struct FileCloser {
    void operator()(zip_file_t* f) const {
        if (f) zip_fclose(f);
    }
};
using MemberPtr = std::unique_ptr<zip_file_t, FileCloser>;

bool HasWildcard(const std::string& name) {
    return name.find_first_of("*?") != std::string::npos;
}

std::string BareName(const std::string& path) {
    const auto cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool IsBareName(const std::string& name) {
    return !name.empty() && name.find_first_of("/\\") == std::string::npos &&
           name.find("..") == std::string::npos;
}

bool SameNameNoCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

bool Matches(const std::string& pattern, const std::string& name) {
    if (!HasWildcard(pattern)) return SameNameNoCase(pattern, name);
    return fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

/// zlib's Z_DATA_ERROR, which libzip 1.7 passes on as the system code of a
/// ZIP_ER_ZLIB for deflate data that does not decode (later versions report
/// ZIP_ER_COMPRESSED_DATA).
constexpr int kZlibDataError = -3;

int32_t ErrorOf(zip_error_t* error) {
    const int code = zip_error_code_zip(error);
    if (code == ZIP_ER_ZLIB && zip_error_code_system(error) == kZlibDataError)
        return ZipResult::ReadFailed;
    return ZipResultOfLibzipError(code);
}

int32_t OpenError(int code) {
    return ZipResultOfLibzipError(code);
}

}  // namespace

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

void CZipArchiver::SetFilesToProcess(const std::string& item) {
    files_.clear();
    if (!item.empty()) files_.push_back(item);
}

void CZipArchiver::AddFilesToProcess(const std::string& item) {
    if (!item.empty()) files_.push_back(item);
}

void CZipArchiver::SetCompressionLevel(int32_t level) {
    level_ = std::clamp(level, 1, 9);
}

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
    }
    return "Unknown reason.";
}

int32_t CZipArchiver::Skip(const std::string& name, EZipSkipReason reason) {
    if (SkippingFile) SkippingFile(name, static_cast<int32_t>(reason));
    return ZipResult::FilesSkipped;
}

namespace {

/// Opens (or creates) an archive to add members to; an empty file (a
/// reserved name) is an empty archive.
zip_t* OpenForWriting(const std::string& path, int& error) {
    struct stat existing {};
    const bool empty = ::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
                       existing.st_size == 0;
    return zip_open(path.c_str(), ZIP_CREATE | (empty ? ZIP_TRUNCATE : 0), &error);
}

}  // namespace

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
        if (::stat(item.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
            result = Skip(item, EZipSkipReason::NotFound);
            continue;
        }
        paths.push_back(item);
    }
    if (paths.empty()) return ZipResult::NothingProcessed;

    int openError = 0;
    ArchivePtr za(OpenForWriting(zipFilename_, openError));
    if (!za) return OpenError(openError);
    const bool bzip = method_ == ZipMethod::Bzip2 || method_ == ZipMethod::BurrowsWheeler;
    const int32_t method =
        method_ == ZipMethod::Stored ? ZIP_CM_STORE : bzip ? ZIP_CM_BZIP2 : ZIP_CM_DEFLATE;
    for (const auto& path : paths) {
        if (abort_) return ZipResult::Aborted;
        zip_source_t* source = zip_source_file(za.get(), path.c_str(), 0, -1);
        if (!source) return ErrorOf(zip_get_error(za.get()));
        const zip_int64_t index =
            zip_file_add(za.get(), BareName(path).c_str(), source, ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            return ErrorOf(zip_get_error(za.get()));
        }
        const zip_uint32_t level = method == ZIP_CM_STORE ? 0 : static_cast<zip_uint32_t>(level_);
        if (zip_set_file_compression(za.get(), static_cast<zip_uint64_t>(index), method, level) != 0)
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
        ArchivePtr source(zip_open(file.c_str(), ZIP_RDONLY, &openError));
        if (!source) return OpenError(openError);
        const zip_int64_t count = zip_get_num_entries(source.get(), 0);
        for (zip_int64_t i = 0; i < count; ++i) {
            const char* name = zip_get_name(source.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
            if (!name) return ErrorOf(zip_get_error(source.get()));
            // The whole member, copied as it is compressed.
            zip_source_t* member =
                zip_source_zip(za.get(), source.get(), static_cast<zip_uint64_t>(i), 0, 0, -1);
            if (!member) return ErrorOf(zip_get_error(za.get()));
            if (zip_file_add(za.get(), name, member, ZIP_FL_OVERWRITE) < 0) {
                zip_source_free(member);
                return ErrorOf(zip_get_error(za.get()));
            }
        }
        sources.push_back(std::move(source));
    }
    if (zip_close(za.get()) != 0) return ErrorOf(zip_get_error(za.get()));
    za.release();
    return ZipResult::Success;
}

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

int32_t CZipArchiver::ReadMember(const std::string& name, std::string& bytes) {
    bytes.clear();
    int openError = 0;
    ArchivePtr za(zip_open(zipFilename_.c_str(), ZIP_RDONLY, &openError));
    if (!za) return OpenError(openError);
    const zip_int64_t index = FindMember(za.get(), name);
    if (index < 0) return Skip(name, EZipSkipReason::NotFound);
    MemberPtr member(zip_fopen_index(za.get(), static_cast<zip_uint64_t>(index), 0));
    if (!member) {
        const int code = zip_error_code_zip(zip_get_error(za.get()));
        if (code == ZIP_ER_COMPNOTSUPP || code == ZIP_ER_ENCRNOTSUPP)
            return Skip(name, EZipSkipReason::MethodNotSupported);
        return ZipResultOfLibzipError(code);
    }
    char buffer[65536];
    for (;;) {
        const zip_int64_t n = zip_fread(member.get(), buffer, sizeof buffer);
        if (n < 0) {
            bytes.clear();
            return ErrorOf(zip_file_get_error(member.get()));
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return ZipResult::Success;
}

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
    if ((st.valid & ZIP_STAT_SIZE) &&
        st.size > static_cast<zip_uint64_t>(fs.f_bavail) * static_cast<zip_uint64_t>(fs.f_frsize)) {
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
    const int dir = ::open(unzipFolder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        skipped = true;
        return Skip(name, EZipSkipReason::WriteFailed);
    }
    ::unlinkat(dir, name.c_str(), 0);
    const int fd = ::openat(dir, name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        ::close(dir);
        skipped = true;
        return Skip(name, EZipSkipReason::WriteFailed);
    }
    int32_t result = ZipResult::Success;
    char buffer[65536];
    for (;;) {
        const zip_int64_t n = zip_fread(member.get(), buffer, sizeof buffer);
        if (n < 0) {
            result = ErrorOf(zip_file_get_error(member.get()));
            break;
        }
        if (n == 0) break;
        const char* p = buffer;
        std::size_t left = static_cast<std::size_t>(n);
        while (left > 0) {
            const ssize_t w = ::write(fd, p, left);
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                result = ZipResult::WriteFailed;
                break;
            }
            p += w;
            left -= static_cast<std::size_t>(w);
        }
        if (result != ZipResult::Success) break;
    }
    if (::close(fd) != 0 && result == ZipResult::Success) result = ZipResult::WriteFailed;
    if (result != ZipResult::Success) ::unlinkat(dir, name.c_str(), 0);
    ::close(dir);
    return result;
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
            if (skipped) {
                anySkipped = true;
                continue;
            }
            if (r != ZipResult::Success) return r;
            anyDone = true;
            if (!HasWildcard(pattern)) break;
        }
        if (!found) {
            anySkipped = true;
            Skip(item, EZipSkipReason::NotFound);
        }
    }
    if (anySkipped) return ZipResult::FilesSkipped;
    if (!anyDone) return ZipResult::NothingProcessed;
    return ZipResult::Success;
}

}  // namespace tavo

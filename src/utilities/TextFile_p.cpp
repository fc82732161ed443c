/*
 * Supplies the byte scans, error mapping and buffered input with which text files are read line by
 * line. The input keeps its unread bytes between begin_ and end_ of one buffer; Next looks for a
 * line end there and calls Fill when it finds none. Fill moves the unread bytes to the front and
 * appends more, so positions into the buffer must be worked out again after each call. Open resets
 * this state, and eof_ says that nothing more will be read, though buffered bytes may remain.
 */
#include "utilities/TextFile_p.h"

#include <cerrno>
#include <cmath>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavo::textfile {

bool AllAscii(std::string_view bytes) {
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    uint64_t any = 0;
    for (; end - p >= 8; p += 8) {
        uint64_t word;
        std::memcpy(&word, p, sizeof word);
        // The words are merged and their high bits tested once at the end, which keeps the loop
        // free of branches.
        any |= word;
    }
    // The last bytes, fewer than eight, land in the lowest byte of the word, which the final mask
    // also covers.
    for (; p < end; ++p) any |= static_cast<unsigned char>(*p);
    return (any & 0x8080808080808080ULL) == 0;
}

const char* FindCrOrLf(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    // A block is loaded only while 16 bytes remain, so nothing past end is read; the plain loop
    // below takes the rest.
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int mask =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        // Bit i of the mask stands for byte i, so the lowest set bit is the first line end: a mask
        // of 0x0018 gives p + 3.
        if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    while (p < end && *p != '\r' && *p != '\n') ++p;
    return p;
}

FileError FileErrorOf(int errnum, bool creating) {
    switch (errnum) {
        case ENOENT:
            // A file about to be created cannot itself be missing, so ENOENT then points to its
            // folder.
            if (creating) return {76, "Path not found"};
            return {53, "File not found"};
        case ENOTDIR:
            return {76, "Path not found"};
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY:
            return {70, "Permission denied"};
        case ENOSPC:
        case EDQUOT:
        case EFBIG:
            return {61, "Disk full"};
        case EMFILE:
        case ENFILE:
            return {67, "Too many files"};
        case EIO:
            return {57, "Device I/O error"};
        default:
            return {75, "Path/File access error"};
    }
}

bool IsNormalFile(const std::string& name) {
    struct stat st {};
    return !name.empty() && ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int32_t Percent(int64_t part, int64_t whole) {
    // Also avoids a division by zero. Halves go to the even neighbour: 1 of 8 is 12.5 and gives
    // 12, 3 of 8 is 37.5 and gives 38.
    if (whole <= 0) return 0;
    // nearbyint rounds halves to even in the default rounding mode.
    return static_cast<int32_t>(
        std::nearbyint(static_cast<double>(part) / static_cast<double>(whole) * 100.0));
}

BufferedLineInput::~BufferedLineInput() {
    Close();
}

int BufferedLineInput::Open(const std::string& name) {
    Close();
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        // errno is saved before close, which may change it. st starts zeroed, so a failed fstat is
        // not mistaken for a folder.
        const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        return err;
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    fd_ = fd;
    size_ = st.st_size;
    bytesRead_ = 0;
    eof_ = size_ == 0;
    Fill();
    return 0;
}

void BufferedLineInput::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    begin_ = end_ = 0;
    eof_ = true;
}

bool BufferedLineInput::Fill() {
    if (eof_) return false;
    // Moving the unread bytes to the front makes room behind them and leaves begin_ at 0, which
    // Next relies on when it resumes its scan.
    if (begin_ > 0) {
        std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    if (end_ == buf_.size()) buf_.resize(buf_.size() * 2);  // a line longer than the buffer
    for (;;) {
        const ssize_t n = ::read(fd_, buf_.data() + end_, buf_.size() - end_);
        if (n > 0) {
            end_ += static_cast<std::size_t>(n);
            bytesRead_ += n;
            // The input ends at the size the file had when it was opened.
            if (bytesRead_ >= size_) eof_ = true;
            return true;
        }
        // A signal interrupted the read before it delivered data, so it is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        eof_ = true;  // end of file, or a read error that ends the input
        return false;
    }
}

bool BufferedLineInput::Next(std::string_view& line) {
    if (AtEnd()) return false;
    // Kept relative to begin_, because Fill may move the data or reallocate the buffer; it also
    // spares a long line from being scanned again from its start.
    std::size_t scanned = 0;  // bytes after begin_ known to hold no line end
    for (;;) {
        const char* base = buf_.data();
        const char* from = base + begin_ + scanned;
        const char* hit = base + end_;
        if (ends_ == LineEnds::CrOrCrLf) {
            const void* cr = std::memchr(from, '\r', static_cast<std::size_t>(hit - from));
            if (cr != nullptr) hit = static_cast<const char*>(cr);
        } else {
            hit = FindCrOrLf(from, hit);
        }
        const std::size_t at = static_cast<std::size_t>(hit - base);
        if (at == end_) {
            const std::size_t known = end_ - begin_;
            if (Fill()) {
                scanned = known;  // Fill moved the data to the front
                continue;
            }
            // No more input: what remains is a last line without a line end, or nothing at all.
            if (begin_ == end_) return false;
            line = std::string_view(buf_.data() + begin_, end_ - begin_);
            begin_ = end_;
            return true;
        }
        if (*hit == '\r' && at + 1 == end_ && !eof_) {
            // A CR at the end of the buffer: the next byte decides whether LF belongs to it.
            const std::size_t offset = at - begin_;
            Fill();
            // The scan resumes at the CR itself. If Fill got no byte, eof_ is now set, so the test
            // above fails and the CR ends the line alone.
            scanned = offset;
            continue;
        }
        line = std::string_view(base + begin_, at - begin_);
        std::size_t next = at + 1;
        // Steps over both bytes of a CR LF, so that the LF does not yield an extra empty line.
        if (*hit == '\r' && next < end_ && base[next] == '\n') ++next;
        begin_ = next;
        return true;
    }
}

}  // namespace tavo::textfile

#pragma once

// Private helpers of the text-file readers and writer of this folder: the
// line-end scan, the buffered sequential input, the run-time error text of a
// failed system call and the percentage arithmetic. Not for other folders.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavo::textfile {

/// True when no byte of `bytes` is 0x80 or above.
bool AllAscii(std::string_view bytes);

/// The first CR or LF in [p, end), or end.
const char* FindCrOrLf(const char* p, const char* end);

/// How a line ends: `CrLfOrEither` takes CR, LF and CR LF; `CrOrCrLf` takes CR
/// and CR LF only (a lone LF stays inside the line).
enum class LineEnds { CrLfOrEither, CrOrCrLf };

/// The VB run-time error number and description of a failed file call.
struct FileError {
    long number;
    std::string description;
};
/// Maps an errno value; `creating` words a missing folder as "Path not found".
FileError FileErrorOf(int errnum, bool creating = false);

/// True when `name` is an existing regular file (a folder or a device is not).
bool IsNormalFile(const std::string& name);

/// part / whole * 100 rounded to nearest with halves to even; 0 when whole is 0.
int32_t Percent(int64_t part, int64_t whole);

/// Sequential input of a file descriptor through a buffer, one line at a time.
/// A returned line stays valid until the next call.
class BufferedLineInput {
public:
    explicit BufferedLineInput(LineEnds ends, std::size_t bufferSize)
        : ends_(ends), buf_(bufferSize) {}
    ~BufferedLineInput();
    BufferedLineInput(const BufferedLineInput&) = delete;
    BufferedLineInput& operator=(const BufferedLineInput&) = delete;

    /// Opens `name` read-only; on failure returns the errno value, else 0. The
    /// input ends at the size the file has now.
    int Open(const std::string& name);
    int64_t Size() const { return size_; }
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    /// Bytes of the file handed out so far, line ends included.
    int64_t Consumed() const { return bytesRead_ - static_cast<int64_t>(end_ - begin_); }
    /// True when every byte has been consumed (also when nothing is open).
    bool AtEnd() const { return begin_ == end_ && eof_; }
    /// The next line without its line end; false at the end of the input.
    /// A read error ends the input.
    bool Next(std::string_view& line);

private:
    bool Fill();

    LineEnds ends_;
    std::vector<char> buf_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    int fd_ = -1;
    int64_t size_ = 0;
    int64_t bytesRead_ = 0;
    bool eof_ = true;  // nothing more to read from the file
};

}  // namespace tavo::textfile

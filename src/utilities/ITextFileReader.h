#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tavo {

/// A line-oriented text file opened for reading. Files are Windows-1252 on disk;
/// `ReadLine` gives each line as UTF-8, `ReadLineBytes` gives its bytes as they
/// are on disk (fixed-width records are cut on bytes before conversion).
/// Calling order: `FileOpen`; while not `AtEOF`: `ReadLine`; `FileClose`.
class ITextFileReader {
public:
    virtual ~ITextFileReader() = default;

    /// True when no further line can be read, also when no file is open.
    virtual bool AtEOF() const = 0;
    /// Size of the open file in bytes; 0 when none is open.
    virtual int64_t FileSize() const = 0;
    /// Reason of the last failed `FileOpen`; a failure to find the file sets none.
    virtual const std::string& LastErrorMessage() const = 0;
    /// How much of the file has been read, in percent (halves to even).
    virtual int32_t PercentRead() const = 0;
    /// Closes the file; harmless when none is open.
    virtual void FileClose() = 0;
    /// Opens an existing file for reading, closing any open one first. False
    /// (without a text) when `fileName` is no regular file.
    virtual bool FileOpen(const std::string& fileName) = 0;
    /// The bytes of the next line without its line end, and its 1-based number in
    /// `lineNumberRead`. "" (number untouched) when no file is open or at the end.
    /// The bytes stay valid until the next call of any member.
    virtual std::string_view ReadLineBytes(long& lineNumberRead) = 0;

    /// `ReadLineBytes` converted from Windows-1252 to UTF-8.
    std::string ReadLine(long& lineNumberRead);
};

}  // namespace tavo

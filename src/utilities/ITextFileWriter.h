#pragma once

#include <cstdint>
#include <string>

namespace tavo {

/// A text file opened for writing, line by line. Lines are given as UTF-8 and
/// written as Windows-1252 bytes, each followed by CR LF; a line holding a
/// character outside Windows-1252 is refused (False, with a text naming the
/// line), never written with a stand-in. Calling order: `FileOpen`; `WriteLine` per line; `FileClose`.
class ITextFileWriter {
public:
    virtual ~ITextFileWriter() = default;

    /// Size on disk of the written file; 0 when none is open.
    virtual int64_t FileSize() = 0;
    /// Reason of the last failure.
    virtual const std::string& LastErrorMessage() const = 0;
    /// Writes what is pending and closes the file; harmless when none is open.
    virtual void FileClose() = 0;
    /// Creates the file, or empties an existing one.
    virtual bool FileOpen(const std::string& fileName) = 0;
    /// Appends `lineToWrite` and CR LF; False when no file is open, the line
    /// holds a character Windows-1252 cannot hold, or the write fails.
    virtual bool WriteLine(const std::string& lineToWrite) = 0;
};

}  // namespace tavo

#pragma once

#include "utilities/ITextFileWriter.h"

namespace tavo {

/// Writes a text file line by line: Windows-1252 bytes, CR LF after each line,
/// no byte-order mark. Writes are buffered; `FileSize` and `FileClose` write
/// what is pending first.
class CTextFileWriterScrRun : public ITextFileWriter {
  public:
    CTextFileWriterScrRun() = default;
    ~CTextFileWriterScrRun() override;
    CTextFileWriterScrRun(const CTextFileWriterScrRun&) = delete;
    CTextFileWriterScrRun& operator=(const CTextFileWriterScrRun&) = delete;

    /// Size on disk of the open file; 0 when none is open or it cannot be read.
    int64_t FileSize() override;
    const std::string& LastErrorMessage() const override { return lastError_; }
    void FileClose() override;
    /// Creates or empties the file. An existing file without write permission
    /// fails with "File '<name>' is read-only."; any other failure with
    /// "Error #<number> (<description>) opening file '<name>'".
    bool FileOpen(const std::string& fileName) override;
    /// False when no file is open; a failed write gives False and
    /// "Error #<number>: <description>"; a line holding a character that
    /// Windows-1252 cannot hold is not written and gives False and "Line <n> of
    /// '<name>': the character 'x' (U+nnnn) cannot be written in Windows-1252."
    bool WriteLine(const std::string& lineToWrite) override;

    /// "File '<name>' is read-only." when `fileName` is an existing regular
    /// file without write permission, the file FileOpen refuses; "" otherwise.
    /// Writers that replace a file through a temporary one ask it first.
    static std::string ReadOnlyRefusal(const std::string& fileName);

  private:
    bool Flush();

    int fd_ = -1;
    std::string fileName_;
    std::string pending_;
    std::string lastError_;
    long lines_ = 0;  // lines written since FileOpen
};

}  // namespace tavo

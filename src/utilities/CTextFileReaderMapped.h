#pragma once

#include "utilities/ITextFileReader.h"

namespace tavo {

/// Reads a file by mapping all of it read-only into memory and scanning its
/// bytes in place: the fast reader for large feed and CSV files. CR, LF and
/// CR LF each end a line (so LF CR is two line ends).
class CTextFileReaderMapped : public ITextFileReader {
public:
    CTextFileReaderMapped() = default;
    ~CTextFileReaderMapped() override;
    CTextFileReaderMapped(const CTextFileReaderMapped&) = delete;
    CTextFileReaderMapped& operator=(const CTextFileReaderMapped&) = delete;

    /// True when every byte has been consumed or no file is open.
    bool AtEOF() const override;
    int64_t FileSize() const override { return fileSize_; }
    const std::string& LastErrorMessage() const override { return lastError_; }
    /// Bytes consumed (line ends included) / `FileSize` in percent.
    int32_t PercentRead() const override;
    void FileClose() override;
    /// Fails with "No filename specified." for an empty name, without a text when
    /// the name is no regular file, with "Unable to open file '<name>'" when it
    /// cannot be opened and "CreateFileMapping call failed." when it cannot be
    /// mapped. A file of 0 bytes opens with nothing to read.
    bool FileOpen(const std::string& fileName) override;
    std::string_view ReadLineBytes(long& lineNumberRead) override;

private:
    int fd_ = -1;
    const char* view_ = nullptr;
    int64_t fileSize_ = 0;
    int64_t position_ = 0;  // offset of the next unread byte
    long lineCount_ = 0;
    std::string lastError_;
};

}  // namespace tavo

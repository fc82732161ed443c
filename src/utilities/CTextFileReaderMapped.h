#pragma once

#include <memory>

#include "utilities/ITextFileReader.h"

namespace tavo {

namespace textfile {
class BufferedLineInput;
}  // namespace textfile

/// The fast reader for large feed and CSV files: reads the file in large
/// blocks and scans their bytes in place (on Linux a plain read of a cached
/// file is several times faster than mapping it, whose page faults cost more
/// than the copy). CR, LF and CR LF each end a line (so LF CR is two line
/// ends); `PercentRead` counts the line ends consumed.
class CTextFileReaderMapped : public ITextFileReader {
  public:
    CTextFileReaderMapped();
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
    /// the name is no regular file, and with "Unable to open file '<name>'" when
    /// it cannot be opened. A file of 0 bytes opens with nothing to read.
    bool FileOpen(const std::string& fileName) override;
    std::string_view ReadLineBytes(long& lineNumberRead) override;

  private:
    std::unique_ptr<textfile::BufferedLineInput> input_;
    int64_t fileSize_ = 0;
    long lineCount_ = 0;
    std::string lastError_;
};

}  // namespace tavo

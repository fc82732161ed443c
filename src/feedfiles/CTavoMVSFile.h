#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tavo {

class ITextFileReader;

/// What the three mainframe feed file readers share: the text reader, the
/// current record line (Windows-1252 bytes, "" when no record is current)
/// and the fields cut from it at 1-based byte columns (a column beyond the
/// end of the line reads as a blank). Lines that are not records of the
/// reader's kind are passed over by `FileMoveNext`.
class CTavoMVSFile {
  public:
    virtual ~CTavoMVSFile();
    CTavoMVSFile(const CTavoMVSFile&) = delete;
    CTavoMVSFile& operator=(const CTavoMVSFile&) = delete;

    /// True once the last line has been read, and when no file is open.
    bool FileEOF() const;
    /// The share of the file read, in percent (0 for an empty file).
    int32_t FilePercentDone() const;
    /// The 1-based number of the line read last (0 before the first).
    int64_t FileLineNumber() const { return lineNumber_; }
    /// The line read last, as UTF-8 (also when it was no record).
    std::string FileLineText() const;
    /// The text of the last failure of FileOpen; a later success keeps it.
    const std::string& LastErrorMessage() const { return lastError_; }

    /// False at once for an empty name and for a file that does not exist
    /// (no text); an error while opening gives "Error in file open.
    /// FileName='…'. Error#…" and False. Nothing is read yet.
    bool FileOpen(const std::string& FileName);
    /// Closes the file; harmless when none is open.
    void FileClose();
    /// Reads on to the next record line, passing over every other line.
    /// True when a record is current, False at the end of the file.
    bool FileMoveNext();

  protected:
    CTavoMVSFile();

    /// Whether a line (its bytes) is a record of this reader's kind.
    virtual bool IsRecord(std::string_view Line) const = 0;

    bool HasRecord() const { return !line_.empty(); }
    /// The bytes of the field, as they stand ("" when no record is current).
    std::string_view Bytes(std::size_t Column, std::size_t Width) const;
    /// The field as UTF-8 text, blanks at both ends removed.
    std::string Text(std::size_t Column, std::size_t Width) const;
    /// The field as UTF-8 text, untrimmed.
    std::string RawText(std::size_t Column, std::size_t Width) const;
    /// The field as an amount with `Decimals` implied decimals (0 when no
    /// record is current).
    double Implied(std::size_t Column, std::size_t Width, long Decimals) const;
    /// The field as a whole number when it is numeric, else 0.
    int32_t Whole(std::size_t Column, std::size_t Width) const;

  private:
    std::unique_ptr<ITextFileReader> reader_;
    std::string line_;  // the current record's bytes
    std::string lastLine_;
    int64_t lineNumber_ = 0;
    std::string lastError_;
};

}  // namespace tavo

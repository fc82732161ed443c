#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "feedfiles/CBSDetailRecord200106.h"
#include "feedfiles/CBSDetailRecord200306.h"
#include "feedfiles/CBSDetailRecord200411.h"

namespace tavo {

class ITextFileReader;
class ITextFileWriter;

/// The server detail file: the header line "#TAVOServer Detail File#", then
/// record lines beginning "991" in the 200106, 200306 (fixed columns) or
/// 200411 (comma-separated) layout; other lines are skipped. Read record by
/// record, a record parsed only when `FileRecord` is asked, into one reused
/// object per layout; written in the 200306 layout, "." and ":" whatever the
/// locale, each line ending in CR LF.
///
///     CTavoCBSDetailFile file;
///     if (!file.FileOpen(name)) fail(file.LastErrorMessage());
///     while (!file.FileEOF())
///         if (file.FileMoveNext())
///             if (ICBSDetailRecord* record = file.FileRecord()) use(*record);
///
/// `FileMoveNext`, `FileRecord` and `FileWriteNext` let the run time's errors
/// of a bad line through (vb::RuntimeError), so the caller can name the line
/// (`FileLineNumber`, `FileLineText`).
class CTavoCBSDetailFile {
  public:
    static constexpr const char* Header = "#TAVOServer Detail File#";

    CTavoCBSDetailFile();
    ~CTavoCBSDetailFile();
    CTavoCBSDetailFile(const CTavoCBSDetailFile&) = delete;
    CTavoCBSDetailFile& operator=(const CTavoCBSDetailFile&) = delete;

    /// How much of the file has been read, in percent; 100 when none is open.
    int32_t FilePercentRead() const;
    /// True at the end of the file and when none is open for reading.
    bool FileEOF() const;
    /// The number of the current line in the file (the header is line 1).
    int64_t FileLineNumber() const { return lineNumber_; }
    /// The current line: after FileOpen the trimmed header, after
    /// FileMoveNext the line read, after FileWriteNext the line written.
    std::string FileLineText() const;
    /// Reading: the current record line parsed into the object of its layout,
    /// or nullptr for another version. Writing: the record to fill (not
    /// parsed). nullptr before any FileOpen.
    ICBSDetailRecord* FileRecord();
    /// The file's own last failure text, then the reader's or writer's own
    /// text ("; CSV Error: " between them when both are there).
    std::string LastErrorMessage() const;

    /// Closes the file; the mode, the current line and the error text stay.
    void FileClose();
    /// Opens a file for reading (its header is checked) or creates it for
    /// writing (the header is written). False with the reason.
    bool FileOpen(const std::string& FileName, bool ForReading = true);
    /// The next record line; False at the end of the file ("Wrong IO Mode"
    /// when not reading).
    bool FileMoveNext();
    /// Writes the record of FileRecord as one 200306 line. False with the
    /// reason when not writing ("Wrong IO Mode"), for a count above 99, or
    /// when the line cannot be written.
    bool FileWriteNext();

  private:
    enum class Mode { None, Reading, Writing };

    Mode mode_ = Mode::None;
    std::unique_ptr<ITextFileReader> reader_;
    std::unique_ptr<ITextFileWriter> writer_;
    std::unique_ptr<CBSDetailRecord200106> record200106_;
    std::unique_ptr<CBSDetailRecord200306> record200306_;
    std::unique_ptr<CBSDetailRecord200411> record200411_;
    /// The current line: Windows-1252 bytes when reading, UTF-8 otherwise.
    std::string line_;
    bool lineIsBytes_ = false;
    std::string version_;
    int64_t lineNumber_ = 0;
    std::string lastError_;
};

}  // namespace tavo

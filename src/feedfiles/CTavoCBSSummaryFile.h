#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "feedfiles/ICBSSummaryRecord.h"

namespace tavo {

class ITextFileReader;

/// The server summary file: "SUMMARY" lines (summarised charges of format
/// version 200106 or 200306) and "DetailUID" lines (links to detail records);
/// every other line, and the engines' subtotal and total lines, is passed
/// over. The reader only classifies lines; the record object of the line's
/// class cuts out the fields its caller asks for. One record object per class
/// serves every line of its kind.
///
///     CTavoCBSSummaryFile file;
///     file.SetCalendarSource(periods);
///     if (!file.FileOpen(name)) fail(file.LastErrorMessage());
///     while (!file.FileEOF())
///         if (file.FileMoveNext())
///             if (ICBSSummaryRecord* record = file.FileRecord()) use(*record);
class CTavoCBSSummaryFile {
  public:
    enum RecordTypes : int32_t { NoRecord = 0, SummaryRecord = 1, DetailUIDRecord = 2 };

    /// Reads the accounting calendar's periods in list order; False when it
    /// cannot (the 200106 lines then take the month number as their period).
    using CalendarSource = std::function<bool(std::vector<SummaryCalendarPeriod>&)>;

    CTavoCBSSummaryFile();
    ~CTavoCBSSummaryFile();
    CTavoCBSSummaryFile(const CTavoCBSSummaryFile&) = delete;
    CTavoCBSSummaryFile& operator=(const CTavoCBSSummaryFile&) = delete;

    /// Where the calendar comes from; read at most once per opened file, the
    /// first time a 200106 record is handed out.
    void SetCalendarSource(CalendarSource Source) { calendarSource_ = std::move(Source); }

    /// 1 after FileMoveNext found a summary line, 2 a detail-link line.
    int32_t RecordType() const { return recordType_; }
    /// How much of the file has been read, in percent.
    int32_t FilePercentDone() const;
    /// True at the end of the file and when none is open.
    bool FileEOF() const;
    /// The 1-based number of the current line.
    int64_t FileLineNumber() const { return lineNumber_; }
    /// The current line, untrimmed; "" after a FileMoveNext that found no record.
    std::string FileLineText() const;
    /// The record object for the current line, or nullptr (no file open, no
    /// record line, a summary line of another format version).
    ICBSSummaryRecord* FileRecord();
    /// The text of the last failure of FileOpen; a later success keeps it.
    const std::string& LastErrorMessage() const { return lastError_; }

    /// Closes the file and releases the record objects.
    void FileClose();
    /// False when the file cannot be opened (no text for a missing file).
    bool FileOpen(const std::string& FileName);
    /// Moves to the next record line; False at the end of the file.
    bool FileMoveNext();

  private:
    void LoadCalendarRows();

    std::unique_ptr<ITextFileReader> reader_;
    CalendarSource calendarSource_;
    std::unique_ptr<CBSSummaryRecord200106> record200106_;
    std::unique_ptr<CBSSummaryRecord200306> record200306_;
    std::unique_ptr<CBSSummaryRecordDetailUID> recordDetailUID_;
    bool calendarLoaded_ = false;
    std::string line_;  // Windows-1252 bytes
    std::string version_;
    int64_t lineNumber_ = 0;
    int32_t recordType_ = NoRecord;
    std::string lastError_;
};

}  // namespace tavo

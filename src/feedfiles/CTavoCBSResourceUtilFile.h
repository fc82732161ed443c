#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "feedfiles/CBSDetailRecord200106.h"

namespace tavo {

class ITextFileReader;
class ITextFileWriter;

/// The server resource-utilisation file: the header "#TAVOServer Resource
/// File#", then one record per detail line in the fixed columns of the 200106
/// detail layout (columns 14-20 "200106 "), each with up to 99 resources.
/// Read record by record, or written; the current record is exposed field by
/// field. Text fields are held at their widths (blank-padded, never trimmed).
///
/// A record whose start or end is no valid date-time gets 1980-01-01 00:00:01
/// or 2099-01-01 00:00:01; such records are counted, and the first one's line
/// number kept, so a loader can report them.
class CTavoCBSResourceUtilFile {
  public:
    static constexpr const char* Header = "#TAVOServer Resource File#";

    CTavoCBSResourceUtilFile();
    ~CTavoCBSResourceUtilFile();
    CTavoCBSResourceUtilFile(const CTavoCBSResourceUtilFile&) = delete;
    CTavoCBSResourceUtilFile& operator=(const CTavoCBSResourceUtilFile&) = delete;

    const std::string& Field_AccountCode() const { return record_.AccountCode(); }
    void SetField_AccountCode(std::string_view Value) { record_.SetAccountCode(Value); }
    int32_t Field_Aggregate() const { return record_.Aggregate(); }
    void SetField_Aggregate(int32_t Value) { record_.SetAggregate(Value); }
    const std::string& Field_AuditCode() const { return record_.AuditCode(); }
    void SetField_AuditCode(std::string_view Value) { record_.SetAuditCode(Value); }
    const std::string& Field_DayOfWeek() const { return record_.DayOfWeek(); }
    void SetField_DayOfWeek(std::string_view Value) { record_.SetDayOfWeek(Value); }
    int32_t Field_DetailUID() const { return record_.DetailUID(); }
    void SetField_DetailUID(int32_t Value) { record_.SetDetailUID(Value); }
    int32_t Field_DetailLineNumber() const { return record_.DetailLineNumber(); }
    void SetField_DetailLineNumber(int32_t Value) { record_.SetDetailLineNumber(Value); }
    const std::string& Field_RecordID() const { return record_.RecordID(); }
    void SetField_RecordID(std::string_view Value) { record_.SetRecordID(Value); }
    int32_t Field_ResourceCount() const { return record_.ResourceCount(); }
    /// The number of resources in use, 0 to 100 (the writer refuses more than 99).
    void SetField_ResourceCount(int32_t Value) { record_.SetResourceCount(Value); }
    /// Rate code `Idx`; "" unless 1 <= Idx <= Field_ResourceCount.
    std::string Field_ResourceRateCode(int32_t Idx) const;
    /// Ignored unless 1 <= Idx <= Field_ResourceCount.
    void SetField_ResourceRateCode(int32_t Idx, std::string_view Value);
    /// Value `Idx`; 0 unless 1 <= Idx <= Field_ResourceCount.
    double Field_ResourceValue(int32_t Idx) const;
    void SetField_ResourceValue(int32_t Idx, double Value);
    const std::string& Field_Shift() const { return record_.Shift(); }
    void SetField_Shift(std::string_view Value) { record_.SetShift(Value); }
    int32_t Field_SortID() const { return record_.SortID(); }
    void SetField_SortID(int32_t Value) { record_.SetSortID(Value); }
    vb::Date Field_StartDateTime() const { return record_.StartDateTime(); }
    /// Also sets Field_DayOfWeek ("0" Sunday to "6" Saturday).
    void SetField_StartDateTime(vb::Date Value) { record_.SetStartDateTime(Value); }
    vb::Date Field_EndDateTime() const { return record_.EndDateTime(); }
    void SetField_EndDateTime(vb::Date Value) { record_.SetEndDateTime(Value); }
    const std::string& Field_SystemID() const { return record_.SystemID(); }
    void SetField_SystemID(std::string_view Value) { record_.SetSystemID(Value); }
    const std::string& Field_WorkID() const { return record_.WorkID(); }
    void SetField_WorkID(std::string_view Value) { record_.SetWorkID(Value); }

    /// The current record as a detail record (the fields above), for writers
    /// that fill detail and resource-utilisation records alike.
    ICBSDetailRecord& Record() { return record_; }

    /// How much has been read, in percent; 0 when not reading.
    int32_t FilePercentRead() const;
    /// True at the end of the file and when none is open for reading.
    bool FileEOF() const;
    /// The true number of the line last read (1 after the header).
    int64_t FileLineNumber() const { return lineNumber_; }
    /// The line last read, or the record line last written.
    std::string FileLineText() const;
    /// The own failure text, then the reader's or writer's own text
    /// ("; CSV Error: " between them when both are there).
    std::string LastErrorMessage() const;
    /// Records read whose start or end date-time was not valid, and the line
    /// number of the first of them (0 when none).
    int64_t InvalidDateTimeRecords() const { return invalidDates_; }
    int64_t FirstInvalidDateTimeLine() const { return firstInvalidDateLine_; }

    void FileClose();
    /// Opens a file for reading (its header checked) or creates it for
    /// writing (the header written). False with the reason.
    bool FileOpen(const std::string& FileName, bool ForReading = true);
    /// Reads the next line into the current record: True when it was a
    /// record; otherwise False with the reset record (1965-08-24 01:23:45).
    bool FileMoveNext();
    /// Writes the current record as one line; False with the reason when not
    /// writing ("Wrong IO Mode"), for a count above 99, or when the line
    /// cannot be written.
    bool FileWriteNext();

  private:
    enum class Mode { None, Reading, Writing };
    void ResetRecord();

    Mode mode_ = Mode::None;
    std::unique_ptr<ITextFileReader> reader_;
    std::unique_ptr<ITextFileWriter> writer_;
    CBSDetailRecord200106 record_;
    std::string line_;
    bool lineIsBytes_ = false;
    int64_t lineNumber_ = 0;
    int64_t invalidDates_ = 0;
    int64_t firstInvalidDateLine_ = 0;
    std::string lastError_;
};

}  // namespace tavo

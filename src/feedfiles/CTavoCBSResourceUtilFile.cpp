/*
 * Reads or writes a file of fixed-column lines through one record object, which the field
 * accessors and Record() share. FileOpen picks the mode and reads or writes the header; then
 * FileMoveNext parses a line into the record, or FileWriteNext formats the record into a line, and
 * each refuses the other's mode. A reader and a writer never exist together, because FileOpen
 * closes both before it creates one.
 */
#include "feedfiles/CTavoCBSResourceUtilFile.h"

#include "feedfiles/MFeedFields.h"
#include "feedfiles/MFeedFileText.h"
#include "utilities/CTextFileWriterScrRun.h"
#include "utilities/ITextFileReader.h"
#include "vb/Cp1252.h"
#include "vb/Strings.h"

namespace tavo {

namespace {

const vb::Date kDefaultStart = vb::MakeDate(1980, 1, 1, 0, 0, 1);
const vb::Date kDefaultEnd = vb::MakeDate(2099, 1, 1, 0, 0, 1);
const vb::Date kResetDateTime = vb::MakeDate(1965, 8, 24, 1, 23, 45);

}  // namespace

CTavoCBSResourceUtilFile::CTavoCBSResourceUtilFile() {
    // A new object's date-times are the zero date, 1899-12-30 00:00:00.
    record_.SetStartDateTime(vb::Date{0});
    // Has to follow the start date, whose setter also sets the day of the week: the zero date, a
    // Saturday, would leave "6" here.
    record_.SetDayOfWeek(" ");
    record_.SetEndDateTime(vb::Date{0});
}

CTavoCBSResourceUtilFile::~CTavoCBSResourceUtilFile() {
    FileClose();
}

std::string CTavoCBSResourceUtilFile::Field_ResourceRateCode(int32_t Idx) const {
    return Idx >= 1 && Idx <= record_.ResourceCount() ? record_.ResourceRateCode(Idx)
                                                      : std::string();
}

// Set the resource count before the codes and values, since an index above the count is dropped
// without an error.
void CTavoCBSResourceUtilFile::SetField_ResourceRateCode(int32_t Idx, std::string_view Value) {
    if (Idx >= 1 && Idx <= record_.ResourceCount()) record_.SetResourceRateCode(Idx, Value);
}

double CTavoCBSResourceUtilFile::Field_ResourceValue(int32_t Idx) const {
    return Idx >= 1 && Idx <= record_.ResourceCount() ? record_.ResourceValue(Idx) : 0.0;
}

void CTavoCBSResourceUtilFile::SetField_ResourceValue(int32_t Idx, double Value) {
    if (Idx >= 1 && Idx <= record_.ResourceCount()) record_.SetResourceValue(Idx, Value);
}

int32_t CTavoCBSResourceUtilFile::FilePercentRead() const {
    return reader_ ? reader_->PercentRead() : 0;
}

bool CTavoCBSResourceUtilFile::FileEOF() const {
    return reader_ ? reader_->AtEOF() : true;
}

// line_ holds raw Windows-1252 bytes after FileMoveNext but UTF-8 after the header was read or a
// record written. The flag keeps UTF-8 text from being converted a second time.
std::string CTavoCBSResourceUtilFile::FileLineText() const {
    return lineIsBytes_ ? vb::Cp1252ToUtf8(line_) : line_;
}

std::string CTavoCBSResourceUtilFile::LastErrorMessage() const {
    const std::string inner = reader_   ? reader_->LastErrorMessage()
                              : writer_ ? writer_->LastErrorMessage()
                                        : std::string();
    return MFeedFileText::JoinErrors(lastError_, inner);
}

// Leaves mode_ as it was, so FileMoveNext and FileWriteNext also test the pointer to notice a
// closed file. The invalid-date counts stay readable too.
void CTavoCBSResourceUtilFile::FileClose() {
    if (reader_) reader_->FileClose();
    if (writer_) writer_->FileClose();
    reader_.reset();
    writer_.reset();
}

bool CTavoCBSResourceUtilFile::FileOpen(const std::string& FileName, bool ForReading) {
    if (FileName.empty()) return false;
    FileClose();
    try {
        if (ForReading) {
            mode_ = Mode::Reading;
            invalidDates_ = firstInvalidDateLine_ = 0;
            reader_ = MFeedFileText::OpenReader(FileName, lastError_);
            if (!reader_) return false;
            long number = 0;
            const std::string_view header = reader_->ReadLineBytes(number);
            lineNumber_ = number;
            line_ = vb::Cp1252ToUtf8(vb::Trim(std::string(header)));
            lineIsBytes_ = false;
            if (line_ != Header) {
                // Closing first drops the reader, so LastErrorMessage returns this text alone.
                FileClose();
                lastError_ = "File is not a valid TAVO Server Resource File.";
                return false;
            }
            return true;
        }
        mode_ = Mode::Writing;
        writer_ = std::make_unique<CTextFileWriterScrRun>();
        if (!writer_->FileOpen(FileName)) {
            lastError_ = writer_->LastErrorMessage();
            return false;
        }
        writer_->WriteLine(Header);
        return true;
    } catch (const vb::RuntimeError& e) {
        lastError_ = MFeedFileText::ErrText(e);
        return false;
    }
}

void CTavoCBSResourceUtilFile::ResetRecord() {
    record_.Clear();
    record_.SetStartDateTime(kResetDateTime);
    record_.SetDayOfWeek(" ");
    record_.SetEndDateTime(kResetDateTime);
}

// False means either the end of the file or a line that is no record, so a loop must test FileEOF
// and not stop at the first False.
bool CTavoCBSResourceUtilFile::FileMoveNext() {
    if (mode_ != Mode::Reading || !reader_ || reader_->AtEOF()) {
        ResetRecord();
        return false;
    }
    long number = lineNumber_;
    const std::string_view bytes = reader_->ReadLineBytes(number);
    lineNumber_ = number;
    line_.assign(bytes.data(), bytes.size());
    lineIsBytes_ = true;
    // Columns 14-20 read "200106 " (a column beyond the line's end is a blank).
    const std::string_view column20 = MFeedFields::Columns(line_, 20, 1);
    if ((!column20.empty() && column20 != " ") || !record_.ParseLine(line_)) {
        ResetRecord();
        return false;
    }
    vb::Date start, end;
    const bool startValid = ICBSDetailRecord::FixedDateTime(line_, false, start);
    const bool endValid = ICBSDetailRecord::FixedDateTime(line_, true, end);
    record_.SetEndDateTime(endValid ? end : kDefaultEnd);
    // Copied before SetStartDateTime overwrites it with the weekday of the date, then put back. A
    // line that holds "3" but has an invalid start gets 1980-01-01, a Tuesday ("2"), and still
    // reports "3".
    const std::string dayOfWeek = record_.DayOfWeek();  // the line's own character
    record_.SetStartDateTime(startValid ? start : kDefaultStart);
    record_.SetDayOfWeek(dayOfWeek);
    if (!startValid || !endValid) {
        if (invalidDates_++ == 0) firstInvalidDateLine_ = lineNumber_;
    }
    return true;
}

bool CTavoCBSResourceUtilFile::FileWriteNext() {
    if (mode_ != Mode::Writing || !writer_) {
        lastError_ = "Wrong IO Mode";
        return false;
    }
    std::string line;
    if (!record_.FixedLine(/*AccountingDates=*/false, line, lastError_)) return false;
    // Replaced only after FixedLine succeeded, so a refused record leaves FileLineText on the
    // previous line.
    line_ = std::move(line);
    lineIsBytes_ = false;
    return writer_->WriteLine(line_);
}

}  // namespace tavo

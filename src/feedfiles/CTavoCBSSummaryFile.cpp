/*
 * Steps through a text file, sorts lines by their opening characters and hands the wanted ones out
 * through reusable record objects. FileMoveNext keeps just the line, its type and its version;
 * FileRecord must follow it and passes the line to the matching object. The returned pointer stays
 * owned by this class: a later line of the same kind refills the object, and FileClose, which
 * FileOpen also calls, destroys it.
 */
#include "feedfiles/CTavoCBSSummaryFile.h"

#include <exception>

#include "feedfiles/MFeedFields.h"
#include "feedfiles/MFeedFileText.h"
#include "utilities/ITextFileReader.h"
#include "vb/Cp1252.h"
#include "vb/RuntimeError.h"

namespace tavo {

CTavoCBSSummaryFile::CTavoCBSSummaryFile() = default;

CTavoCBSSummaryFile::~CTavoCBSSummaryFile() {
    FileClose();
}

int32_t CTavoCBSSummaryFile::FilePercentDone() const {
    return reader_ ? reader_->PercentRead() : 0;
}

bool CTavoCBSSummaryFile::FileEOF() const {
    return reader_ ? reader_->AtEOF() : true;
}

std::string CTavoCBSSummaryFile::FileLineText() const {
    // ASCII text is the same in Windows-1252 and UTF-8, so it needs no conversion.
    return vb::IsAscii(line_) ? line_ : vb::Cp1252ToUtf8(line_);
}

void CTavoCBSSummaryFile::FileClose() {
    if (reader_) reader_->FileClose();
    reader_.reset();
    record200106_.reset();
    record200306_.reset();
    recordDetailUID_.reset();
}

bool CTavoCBSSummaryFile::FileOpen(const std::string& FileName) {
    FileClose();
    try {
        std::string error;
        reader_ = MFeedFileText::OpenReader(FileName, error);
        if (!reader_) {
            if (!error.empty())
                lastError_ = "Error in file open. FileName='" + FileName + "'. " + error;
            return false;
        }
        record200106_ = std::make_unique<CBSSummaryRecord200106>();
        record200306_ = std::make_unique<CBSSummaryRecord200306>();
        recordDetailUID_ = std::make_unique<CBSSummaryRecordDetailUID>();
        // The 200106 record just created has no calendar rows yet; a flag left over from an
        // earlier file would keep them from being loaded.
        calendarLoaded_ = false;
        lineNumber_ = 0;
        recordType_ = NoRecord;
        line_.clear();
        return true;
    } catch (const vb::RuntimeError& e) {
        // Drops a reader or record objects created before the exception, so that FileEOF is true
        // after the failure.
        FileClose();
        lastError_ = "Error in file open. FileName='" + FileName + "'. Error#" +
                     std::to_string(e.Number) + ": " + e.Description;
        return false;
    }
}

bool CTavoCBSSummaryFile::FileMoveNext() {
    // Cleared first so that a False return leaves no current line. recordType_ may then still show
    // the type of a line passed over; the empty line_ is what makes FileRecord return nullptr.
    line_.clear();
    while (reader_ && !reader_->AtEOF()) {
        long number = lineNumber_;
        const std::string_view bytes = reader_->ReadLineBytes(number);
        lineNumber_ = number;
        if (bytes.substr(0, 7) == "SUMMARY") {
            recordType_ = SummaryRecord;
            version_.assign(MFeedFields::Columns(bytes, 262, 6));
            const std::string_view flag = MFeedFields::Columns(bytes, 187, 1);
            if (flag == "T" || flag == "S") continue;  // a subtotal line
            // All eight columns, 158 to 165, must match, so "ZTOT1   " would still count as a
            // record.
            if (MFeedFields::Columns(bytes, 158, 8) == "ZTOT    ") continue;  // a total line
        } else if (bytes.substr(0, 9) == "DetailUID") {
            recordType_ = DetailUIDRecord;
        } else {
            recordType_ = NoRecord;
            continue;
        }
        line_.assign(bytes.data(), bytes.size());
        // An empty line is never a record, so a record line is never "".
        return true;
    }
    return false;
}

ICBSSummaryRecord* CTavoCBSSummaryFile::FileRecord() {
    if (line_.empty()) return nullptr;
    if (recordType_ == SummaryRecord) {
        if (version_ == "200106" && record200106_) {
            if (!calendarLoaded_) LoadCalendarRows();
            record200106_->TakeLine(line_);
            return record200106_.get();
        }
        if (version_ == "200306" && record200306_) {
            record200306_->TakeLine(line_);
            return record200306_.get();
        }
        return nullptr;
    }
    if (recordType_ == DetailUIDRecord && recordDetailUID_) {
        recordDetailUID_->TakeLine(line_);
        return recordDetailUID_.get();
    }
    return nullptr;
}

void CTavoCBSSummaryFile::LoadCalendarRows() {
    std::vector<SummaryCalendarPeriod> rows;
    // A source that fails may have filled part of the list, so the rows are thrown away. The flag
    // is set below even then, and a failing source is not asked again for this file.
    if (calendarSource_ && !calendarSource_(rows)) rows.clear();
    record200106_->InitializeCalendarLookup(rows);
    calendarLoaded_ = true;
}

}  // namespace tavo

/*
 * Reads or writes a CSV file one record at a time over a line reader or a line writer, of which
 * OpenFile sets up one. For writing, AddField collects values in record_ and WriteRecord sends
 * them as a line. For reading, ReadRecord hands the next non-blank line to the parser and GetField
 * takes values from it until it gives False.
 */
#include "utilities/CCSVFile.h"

#include <exception>

#include "utilities/CTextFileReaderMapped.h"
#include "utilities/CTextFileReaderVB.h"
#include "utilities/CTextFileWriterScrRun.h"

namespace tavo {

namespace {

// Only the space character counts as blank; a line holding just a tab is kept as a record.
void TrimBlanks(std::string& s) {
    const std::size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) {
        s.clear();
        return;
    }
    s.erase(s.find_last_not_of(' ') + 1);
    s.erase(0, first);
}

bool NeedsQuotes(const std::string& value) {
    // An empty value needs its quotes: at the end of a record the parser would see no field after
    // the last comma, and alone it would make a blank line, which ReadRecord skips. Blanks need
    // them because ReadRecord trims the line.
    return value.empty() || value.find_first_of(", \"") != std::string::npos;
}

}  // namespace

CCSVFile::CCSVFile() = default;

CCSVFile::~CCSVFile() {
    CloseFile();
}

// Tests for lines, not records: with only blank lines left this may be False and the next
// ReadRecord still finds nothing.
bool CCSVFile::AtEOF() const {
    return !reader_ || reader_->AtEOF();
}

int32_t CCSVFile::PercentRead() const {
    return reader_ ? reader_->PercentRead() : 0;
}

void CCSVFile::CloseFile() {
    if (reader_) reader_->FileClose();
    if (writer_) writer_->FileClose();
    reader_.reset();
    writer_.reset();
}

bool CCSVFile::Fail(const char* member, const std::string& description) {
    lastError_ = std::string(member) + ": " + description;
    return false;
}

bool CCSVFile::OpenFile(const std::string& filenameToOpen, bool allowWrites) {
    try {
        // Closing comes first, so a failed open, even one with an empty name, leaves no earlier
        // file open.
        CloseFile();
        lineCount_ = 0;
        if (filenameToOpen.empty()) {
            lastError_ = "Filename not specified.";
            return false;
        }
        if (allowWrites) {
            writer_ = std::make_unique<CTextFileWriterScrRun>();
            if (writer_->FileOpen(filenameToOpen)) return true;
            lastError_ = writer_->LastErrorMessage();
            writer_.reset();
            return false;
        }
        reader_ = std::make_unique<CTextFileReaderMapped>();
        if (reader_->FileOpen(filenameToOpen)) return true;
        // The second reader is tried after any failure of the first, and only its error text is
        // kept.
        reader_ = std::make_unique<CTextFileReaderVB>();
        if (reader_->FileOpen(filenameToOpen)) return true;
        lastError_ = reader_->LastErrorMessage();
        reader_.reset();
        return false;
    } catch (const std::exception& e) {
        return Fail("OpenFile", e.what());
    }
}

void CCSVFile::AddField(const std::string& fieldValue) {
    std::string value = fieldValue;
    for (char& c : value)
        if (c == '\0') c = ' ';
    // The values a, an empty one and x"y give the record a,"","x""y".
    if (fieldsAdded_++ > 0) record_ += ',';
    if (!NeedsQuotes(value)) {
        record_ += value;
        return;
    }
    record_ += '"';
    for (const char c : value) {
        if (c == '"') record_ += '"';
        record_ += c;
    }
    record_ += '"';
}

bool CCSVFile::WriteRecord() {
    try {
        if (!writer_) return Fail("WriteRecord", "File writer reference not set");
        const bool written = writer_->WriteLine(record_);
        // The record is dropped even when the line could not be written, so the next AddField
        // starts a new one. Without a writer it is kept.
        record_.clear();
        fieldsAdded_ = 0;
        if (!written) return Fail("WriteRecord", writer_->LastErrorMessage());
        return true;
    } catch (const std::exception& e) {
        return Fail("WriteRecord", e.what());
    }
}

bool CCSVFile::ReadRecord() {
    try {
        if (!reader_) return Fail("ReadRecord", "File reader reference not set");
        std::string line;
        long lineNumber = 0;
        // Blank lines are counted but not returned: after two of them, the record on the third
        // line has FileLineNumber "3". At the end of the file the parser gets an empty line, so
        // GetField finds no field.
        while (line.empty() && !reader_->AtEOF()) {
            line = reader_->ReadLine(lineNumber);
            TrimBlanks(line);
            ++lineCount_;
        }
        const bool found = !line.empty();
        parser_.SetLineToParse(std::move(line));
        return found;
    } catch (const std::exception& e) {
        return Fail("ReadRecord", e.what());
    }
}

bool CCSVFile::GetField(std::string& fieldValue) {
    // The result, not the text, tells an empty field from the end of the record: an empty field
    // gives "" with True.
    if (parser_.AtEnd()) {
        fieldValue.clear();
        return false;
    }
    fieldValue = parser_.GetField();
    return true;
}

}  // namespace tavo

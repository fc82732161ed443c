/*
 * Reads or writes a detail file, with `mode_` deciding which calls are allowed. Opening creates
 * either a reader with all three record objects or a writer with the 200306 one. When reading,
 * moving on only finds a line and notes its version, and asking for the record parses it. When
 * writing, the caller fills the record first and then has it written.
 */
#include "feedfiles/CTavoCBSDetailFile.h"

#include "feedfiles/MFeedFields.h"
#include "feedfiles/MFeedFileText.h"
#include "utilities/CCSVParser.h"
#include "utilities/CTextFileWriterScrRun.h"
#include "utilities/ITextFileReader.h"
#include "vb/Cp1252.h"
#include "vb/RuntimeError.h"
#include "vb/Strings.h"

namespace tavo {

CTavoCBSDetailFile::CTavoCBSDetailFile() = default;

CTavoCBSDetailFile::~CTavoCBSDetailFile() {
    FileClose();
}

int32_t CTavoCBSDetailFile::FilePercentRead() const {
    return reader_ ? reader_->PercentRead() : 100;
}

bool CTavoCBSDetailFile::FileEOF() const {
    return reader_ ? reader_->AtEOF() : true;
}

// Conversion waits until the text is asked for, because the fixed layouts count bytes. A
// Windows-1252 "é" is one byte but two in UTF-8, which would shift every later column.
std::string CTavoCBSDetailFile::FileLineText() const {
    return lineIsBytes_ ? vb::Cp1252ToUtf8(line_) : line_;
}

std::string CTavoCBSDetailFile::LastErrorMessage() const {
    const std::string inner = reader_   ? reader_->LastErrorMessage()
                              : writer_ ? writer_->LastErrorMessage()
                                        : std::string();
    return MFeedFileText::JoinErrors(lastError_, inner);
}

// Destroys the record objects too, so pointers obtained from FileRecord end here. As `mode_`
// stays, later calls must test the pointers as well.
void CTavoCBSDetailFile::FileClose() {
    if (reader_) reader_->FileClose();
    if (writer_) writer_->FileClose();
    reader_.reset();
    writer_.reset();
    record200106_.reset();
    record200306_.reset();
    record200411_.reset();
}

bool CTavoCBSDetailFile::FileOpen(const std::string& FileName, bool ForReading) {
    // An empty name is refused before the close, so a file already open stays open.
    if (FileName.empty()) return false;
    FileClose();
    try {
        if (ForReading) {
            mode_ = Mode::Reading;
            reader_ = MFeedFileText::OpenReader(FileName, lastError_);
            if (!reader_) return false;
            long number = 0;
            const std::string_view header = reader_->ReadLineBytes(number);
            // ReadLineBytes returns a view, so the header is copied before FileClose can drop the
            // reader. Blanks around it are tolerated, but its case must match.
            line_ = vb::Cp1252ToUtf8(vb::Trim(std::string(header)));
            lineIsBytes_ = false;
            if (line_ != Header) {
                FileClose();
                lastError_ = "File is not a valid TAVO detail file.";
                return false;
            }
            // All three are made at once, since the version is decided line by line and layouts
            // may be mixed in a file.
            record200106_ = std::make_unique<CBSDetailRecord200106>();
            record200306_ = std::make_unique<CBSDetailRecord200306>();
            record200411_ = std::make_unique<CBSDetailRecord200411>();
            return true;
        }
        mode_ = Mode::Writing;
        writer_ = std::make_unique<CTextFileWriterScrRun>();
        if (!writer_->FileOpen(FileName)) {
            // The reason is copied out before the writer that holds it is destroyed.
            lastError_ = writer_->LastErrorMessage();
            writer_.reset();
            return false;
        }
        writer_->WriteLine(Header);
        record200306_ = std::make_unique<CBSDetailRecord200306>();
        return true;
    } catch (const vb::RuntimeError& e) {
        lastError_ = MFeedFileText::ErrText(e);
        return false;
    }
}

bool CTavoCBSDetailFile::FileMoveNext() {
    if (mode_ != Mode::Reading) {
        lastError_ = "Wrong IO Mode";
        return false;
    }
    // With no version left over, FileRecord returns nullptr after the last line instead of parsing
    // it again.
    version_.clear();
    while (reader_ && !reader_->AtEOF()) {
        long number = lineNumber_;
        const std::string_view bytes = reader_->ReadLineBytes(number);
        lineNumber_ = number;
        line_.assign(bytes.data(), bytes.size());
        lineIsBytes_ = true;
        if (MFeedFields::Columns(line_, 1, 3) != "991") continue;
        // The fixed layouts hold the version in columns 14 to 19. A line "991,00000001,200411,"
        // has 200411 there too, but that is no fixed version, so it is taken as the third
        // comma-separated field, which also works for a shorter id.
        const std::string_view fixed = MFeedFields::Columns(line_, 14, 6);
        if (fixed == "200306" || fixed == "200106") {
            version_.assign(fixed);
        } else {
            CCSVParser parser;
            parser.SetLineToParse(line_);
            parser.GetField();
            parser.GetField();
            version_ = parser.GetField();
        }
        return true;
    }
    return false;
}

// While reading, each call parses the line again into the same object, overwriting what an earlier
// pointer showed.
ICBSDetailRecord* CTavoCBSDetailFile::FileRecord() {
    if (mode_ != Mode::Reading) return record200306_.get();
    ICBSDetailRecord* record = nullptr;
    if (version_ == "200306")
        record = record200306_.get();
    else if (version_ == "200106")
        record = record200106_.get();
    else if (version_ == "200411")
        record = record200411_.get();
    if (record) record->ParseLine(line_);
    return record;
}

bool CTavoCBSDetailFile::FileWriteNext() {
    if (mode_ != Mode::Writing || !writer_ || !record200306_) {
        lastError_ = "Wrong IO Mode";
        return false;
    }
    std::string line;
    if (!record200306_->FixedLine(/*AccountingDates=*/true, line, lastError_)) return false;
    // Replaced only after formatting succeeded, so a refused record leaves the previous line's
    // text.
    line_ = std::move(line);
    lineIsBytes_ = false;
    return writer_->WriteLine(line_);
}

}  // namespace tavo

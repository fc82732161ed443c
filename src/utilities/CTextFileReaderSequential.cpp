/*
 * Reads lines through a buffered input and counts lines and their bytes for the progress figure.
 * Derived readers supply the line-end rule and buffer size, and combine OpenInput, CloseInput and
 * ResetCounters into their own open and close.
 */
#include "utilities/CTextFileReaderSequential.h"

#include "utilities/TextFile_p.h"

namespace tavo {

CTextFileReaderSequential::CTextFileReaderSequential(textfile::LineEnds ends,
                                                     std::size_t bufferBytes)
    : input_(std::make_unique<textfile::BufferedLineInput>(ends, bufferBytes)) {}

CTextFileReaderSequential::~CTextFileReaderSequential() = default;

bool CTextFileReaderSequential::AtEOF() const {
    return !input_->IsOpen() || input_->AtEnd();
}

int32_t CTextFileReaderSequential::PercentRead() const {
    return textfile::Percent(charsRead_, fileSize_);
}

std::string_view CTextFileReaderSequential::ReadLineBytes(long& lineNumberRead) {
    std::string_view line;
    // At the end the line number and the counters stay unchanged.
    if (AtEOF() || !input_->Next(line)) return {};
    lineNumberRead = ++lineCount_;
    charsRead_ += static_cast<int64_t>(line.size());
    return line;
}

bool CTextFileReaderSequential::OpenInput(const std::string& fileName) {
    if (const int err = input_->Open(fileName); err != 0) {
        const textfile::FileError e = textfile::FileErrorOf(err);
        lastError_ = "Error #" + std::to_string(e.number) + ": " + e.description;
        return false;
    }
    // Set only after a successful open, so a derived class must reset the counters beforehand or a
    // failed open would keep the old size.
    fileSize_ = input_->Size();
    return true;
}

void CTextFileReaderSequential::CloseInput() {
    input_->Close();
}

// Separate from CloseInput because derived readers differ in when the counters go back to 0.
void CTextFileReaderSequential::ResetCounters() {
    charsRead_ = 0;
    fileSize_ = 0;
    lineCount_ = 0;
}

}  // namespace tavo

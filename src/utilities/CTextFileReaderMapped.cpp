/*
 * Hands out lines from a block-buffered input and keeps the file size and line number beside it.
 * Opening closes the previous file first, so a failed open leaves the reader at its end with size
 * and count 0.
 */
#include "utilities/CTextFileReaderMapped.h"

#include "utilities/TextFile_p.h"

namespace tavo {

namespace {

/// Large enough that a read call's cost is spread over thousands of lines,
/// small enough to stay in the processor's caches.
constexpr std::size_t kBlockBytes = 256 * 1024;

}  // namespace

CTextFileReaderMapped::CTextFileReaderMapped()
    : input_(std::make_unique<textfile::BufferedLineInput>(textfile::LineEnds::CrLfOrEither,
                                                           kBlockBytes)) {}

// Defined here because the unique_ptr needs the complete BufferedLineInput to delete it, and the
// header only declares that class.
CTextFileReaderMapped::~CTextFileReaderMapped() = default;

bool CTextFileReaderMapped::AtEOF() const {
    return !input_->IsOpen() || input_->AtEnd();
}

int32_t CTextFileReaderMapped::PercentRead() const {
    return textfile::Percent(input_->IsOpen() ? input_->Consumed() : 0, fileSize_);
}

void CTextFileReaderMapped::FileClose() {
    input_->Close();
    fileSize_ = 0;
    lineCount_ = 0;
}

bool CTextFileReaderMapped::FileOpen(const std::string& fileName) {
    FileClose();
    if (fileName.empty()) {
        lastError_ = "No filename specified.";
        return false;
    }
    if (!textfile::IsNormalFile(fileName)) return false;
    if (input_->Open(fileName) != 0) {
        lastError_ = "Unable to open file '" + fileName + "'";
        return false;
    }
    fileSize_ = input_->Size();
    return true;
}

std::string_view CTextFileReaderMapped::ReadLineBytes(long& lineNumberRead) {
    std::string_view line;
    // At the end the result is empty and lineNumberRead keeps its value. A blank line also gives
    // an empty view, so callers tell the two apart with AtEOF.
    if (AtEOF() || !input_->Next(line)) return {};
    lineNumberRead = ++lineCount_;
    return line;
}

}  // namespace tavo

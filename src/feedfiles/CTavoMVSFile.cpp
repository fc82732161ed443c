/*
 * Walks a file line by line, lets the derived class accept or pass over a line through IsRecord,
 * and serves column cuts of the accepted one. line_ holds the current record and is empty without
 * one, while lastLine_ holds the last line read of either kind. Both stay Windows-1252 bytes and
 * are converted after cutting, because a non-ASCII character takes several bytes in UTF-8 and
 * would shift the columns behind it.
 */
#include "feedfiles/CTavoMVSFile.h"

#include "feedfiles/MFeedFields.h"
#include "utilities/CTextFileReaderScrRun.h"
#include "utilities/MMath.h"
#include "vb/Cp1252.h"
#include "vb/RuntimeError.h"

namespace tavo {

namespace {

std::string ToText(std::string_view bytes) {
    return vb::IsAscii(bytes) ? std::string(bytes) : vb::Cp1252ToUtf8(bytes);
}

}  // namespace

// The reader is created once and kept for the object's life; FileClose closes it without releasing
// it, so the methods use it without a null test.
CTavoMVSFile::CTavoMVSFile() : reader_(std::make_unique<CTextFileReaderScrRun>()) {}

CTavoMVSFile::~CTavoMVSFile() {
    FileClose();
}

bool CTavoMVSFile::FileEOF() const {
    return reader_->AtEOF();
}

int32_t CTavoMVSFile::FilePercentDone() const {
    return reader_->PercentRead();
}

std::string CTavoMVSFile::FileLineText() const {
    return ToText(lastLine_);
}

bool CTavoMVSFile::FileOpen(const std::string& FileName) {
    FileClose();
    // The old state goes before the name is checked, so a failed open leaves no record of the
    // previous file behind.
    line_.clear();
    lastLine_.clear();
    lineNumber_ = 0;
    if (FileName.empty()) return false;
    try {
        if (reader_->FileOpen(FileName)) return true;
        if (!reader_->LastErrorMessage().empty())
            lastError_ =
                "Error in file open. FileName='" + FileName + "'. " + reader_->LastErrorMessage();
        return false;
    } catch (const vb::RuntimeError& e) {
        lastError_ = "Error in file open. FileName='" + FileName + "'. Error#" +
                     std::to_string(e.Number) + ": " + e.Description;
        return false;
    }
}

// Leaves line_ alone, so the fields of the current record can still be read until the next
// FileOpen or FileMoveNext.
void CTavoMVSFile::FileClose() {
    reader_->FileClose();
}

bool CTavoMVSFile::FileMoveNext() {
    line_.clear();
    while (!reader_->AtEOF()) {
        long number = lineNumber_;
        const std::string_view bytes = reader_->ReadLineBytes(number);
        lineNumber_ = number;
        lastLine_.assign(bytes.data(), bytes.size());
        // Empty lines never reach IsRecord, so a non-empty line_ is a sure sign of a current
        // record.
        if (!bytes.empty() && IsRecord(bytes)) {
            line_ = lastLine_;
            return true;
        }
    }
    return false;
}

std::string_view CTavoMVSFile::Bytes(std::size_t Column, std::size_t Width) const {
    return MFeedFields::Columns(line_, Column, Width);
}

std::string CTavoMVSFile::Text(std::size_t Column, std::size_t Width) const {
    return ToText(MFeedFields::TrimBlanks(Bytes(Column, Width)));
}

std::string CTavoMVSFile::RawText(std::size_t Column, std::size_t Width) const {
    return ToText(Bytes(Column, Width));
}

double CTavoMVSFile::Implied(std::size_t Column, std::size_t Width, long Decimals) const {
    // Passes the full width, blanks included. With 2 decimals the digits 000000012345 stand for
    // 123.45.
    return MMath::ParseImpliedDecimal(RawText(Column, Width), Decimals);
}

int32_t CTavoMVSFile::Whole(std::size_t Column, std::size_t Width) const {
    return MFeedFields::ParseWhole(Bytes(Column, Width));
}

}  // namespace tavo

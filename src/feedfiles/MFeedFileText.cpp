/*
 * Opens feed text files with a fallback reader and builds the error texts their callers report.
 */
#include "feedfiles/MFeedFileText.h"

#include "utilities/CTextFileReaderMapped.h"
#include "utilities/CTextFileReaderVB.h"

namespace tavo::MFeedFileText {

std::unique_ptr<ITextFileReader> OpenReader(const std::string& FileName, std::string& Error) {
    std::unique_ptr<ITextFileReader> reader = std::make_unique<CTextFileReaderMapped>();
    if (reader->FileOpen(FileName)) return reader;
    // Replacing the reader drops the first one together with its error, so only the second
    // attempt's message can reach the caller.
    reader = std::make_unique<CTextFileReaderVB>();
    if (reader->FileOpen(FileName)) return reader;
    Error = reader->LastErrorMessage();
    return nullptr;
}

std::string JoinErrors(const std::string& Own, const std::string& Inner) {
    if (Inner.empty()) return Own;
    // "A" and "B" give "A; CSV Error: B".
    return Own.empty() ? Inner : Own + "; CSV Error: " + Inner;
}

std::string ErrText(const vb::RuntimeError& Error) {
    return "Err#" + std::to_string(Error.Number) + ": " + Error.Description;
}

}  // namespace tavo::MFeedFileText

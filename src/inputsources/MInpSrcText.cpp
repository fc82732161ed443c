/*
 * Provides text helpers for the input-source classes: a length check for names, the date line of
 * an export, and the reading of a text file into UTF-8 lines.
 */
#include "inputsources/MInpSrcText.h"

#include "host/Host.h"
#include "utilities/CTextFileReaderScrRun.h"
#include "vb/Cp1252.h"
#include "vb/Format.h"
#include "vb/Variant.h"

namespace tavo::MInpSrcText {

std::string TooLong(const std::string& Text, const std::string& What) {
    // The width is measured in characters, not bytes, so accented letters count once. Callers take
    // the empty result as "fits".
    if (vb::Utf8Length(Text) <= kColumnWidth) return "";
    return "The " + What + " is longer than " + std::to_string(kColumnWidth) + " characters.";
}

std::string ExportDateLine() {
    const vb::Variant now(host::Now());
    return "# Export Date/Time: " + vb::Format(now, "Long Date") + " at " +
           vb::Format(now, "Long Time");
}

bool ReadLines(const std::string& FileName, std::vector<std::string>& Lines, std::string& Error) {
    CTextFileReaderScrRun reader;
    if (!reader.FileOpen(FileName)) {
        // The reader's own message takes precedence; Lines keeps its former content on this path.
        Error = reader.LastErrorMessage().empty() ? "File '" + FileName + "' was not found."
                                                  : reader.LastErrorMessage();
        return false;
    }
    // The encoding is the whole file's: its lines are decoded together, joined
    // by a line feed, which neither encoding changes and no line holds.
    std::string bytes;
    long lineNumber = 0;
    for (bool first = true; !reader.AtEOF(); first = false) {
        if (!first) bytes += '\n';
        bytes += reader.ReadLineBytes(lineNumber);
    }
    reader.FileClose();
    Lines.clear();
    // Tells a file without lines from one holding a single blank line: both leave bytes empty, but
    // the loop below would give one empty line.
    if (lineNumber == 0) return true;
    const std::string text = vb::FileTextToUtf8(bytes);
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        // At the last line end is npos, and substr then takes the remainder. "a\n\nb" gives "a",
        // "" and "b".
        Lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

}  // namespace tavo::MInpSrcText

#include "inputsources/MInpSrcText.h"

#include "host/Host.h"
#include "utilities/ITextFileReader.h"
#include "vb/Cp1252.h"
#include "vb/Format.h"
#include "vb/Variant.h"

namespace tavo::MInpSrcText {

std::string TooLong(const std::string& Text, const std::string& What) {
    if (vb::Utf8Length(Text) <= kColumnWidth) return "";
    return "The " + What + " is longer than " + std::to_string(kColumnWidth) + " characters.";
}

std::string ExportDateLine() {
    const vb::Variant now(host::Now());
    return "# Export Date/Time: " + vb::Format(now, "Long Date") + " at " +
           vb::Format(now, "Long Time");
}

bool OpenReader(ITextFileReader& Reader, const std::string& FileName, std::string& Error) {
    if (Reader.FileOpen(FileName)) return true;
    Error = Reader.LastErrorMessage().empty() ? "File '" + FileName + "' was not found."
                                              : Reader.LastErrorMessage();
    return false;
}

}  // namespace tavo::MInpSrcText

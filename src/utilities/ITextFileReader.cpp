/*
 * Converts each line's bytes from Windows-1252 to UTF-8, copying pure ASCII lines directly because
 * both encodings agree there.
 */
#include "utilities/ITextFileReader.h"

#include "utilities/TextFile_p.h"
#include "vb/Cp1252.h"

namespace tavo {

std::string ITextFileReader::ReadLine(long& lineNumberRead) {
    const std::string_view bytes = ReadLineBytes(lineNumberRead);
    if (textfile::AllAscii(bytes)) return std::string(bytes);
    return vb::Cp1252ToUtf8(bytes);
}

}  // namespace tavo

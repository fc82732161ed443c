#include "utilities/ITextFileReader.h"

#include "vb/Cp1252.h"

namespace tavo {

namespace {

bool AllAscii(std::string_view bytes) {
    unsigned char any = 0;
    for (const char c : bytes) any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

}  // namespace

std::string ITextFileReader::ReadLine(long& lineNumberRead) {
    const std::string_view bytes = ReadLineBytes(lineNumberRead);
    if (AllAscii(bytes)) return std::string(bytes);
    return vb::Cp1252ToUtf8(bytes);
}

}  // namespace tavo

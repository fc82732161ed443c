// Reads arbitrary bytes as a server ident file.
#include <cstdint>

#include "FuzzFile.h"
#include "feedfiles/CTavoCBSIdentFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // FuzzFile puts the marker line in front only when the first byte is even: an input starting
    // with 0x40 gets it, one starting with 0x41 is read as it is.
    FuzzFile input(data, size, tavo::CTavoCBSIdentFile::RateIdentifiersMarker);
    tavo::CTavoCBSIdentFile file;
    if (!file.FileOpen(input.Name())) return 0;
    while (!file.FileEOF()) {
        if (!file.FileMoveNext()) continue;
        (void)file.Field_IdentValue();
        (void)file.Field_RateIdentifier(file.Field_RateIdentifierCount());
        (void)file.FileLineText();
    }
    return 0;
}

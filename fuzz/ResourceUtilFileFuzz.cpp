// Reads arbitrary bytes as a server resource-utilisation file.
#include <cstdint>

#include "FuzzFile.h"
#include "feedfiles/CTavoCBSResourceUtilFile.h"
#include "vb/RuntimeError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFile input(data, size, tavo::CTavoCBSResourceUtilFile::Header);
    tavo::CTavoCBSResourceUtilFile file;
    if (!file.FileOpen(input.Name())) return 0;
    while (!file.FileEOF()) {
        try {
            // The index is the count the file object itself reports, so it follows the input. An
            // error here still lets the line text be read and the loop carry on.
            if (file.FileMoveNext()) (void)file.Field_ResourceValue(file.Field_ResourceCount());
        } catch (const tavo::vb::RuntimeError&) {
        }
        (void)file.FileLineText();
    }
    return 0;
}

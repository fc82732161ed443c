// Reads arbitrary bytes as a server detail file, record by record.
#include <cstdint>

#include "FuzzFile.h"
#include "feedfiles/CTavoCBSDetailFile.h"
#include "vb/RuntimeError.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzFile input(data, size, tavo::CTavoCBSDetailFile::Header);
    tavo::CTavoCBSDetailFile file;
    if (!file.FileOpen(input.Name())) return 0;
    while (!file.FileEOF()) {
        // The try sits inside the loop so that a RuntimeError costs only the current pass: the
        // line number and text are still read, and FileEOF alone decides whether to go on.
        try {
            if (file.FileMoveNext()) {
                if (tavo::ICBSDetailRecord* r = file.FileRecord()) (void)r->ResourceValue(1);
            }
        } catch (const tavo::vb::RuntimeError&) {
        }
        (void)file.FileLineNumber();
        (void)file.FileLineText();
    }
    return 0;
}

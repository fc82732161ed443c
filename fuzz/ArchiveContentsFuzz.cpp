// Reads arbitrary bytes as an archive's Contents.xml and, split at the first
// NUL, as an archive file name; whatever reads back is written and read again.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "archive/CLoadArchiveEntry.h"
#include "archive/CLoadArchiveFileEntry.h"
#include "archive/MArchiveContents.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::vector<tavo::CLoadArchiveEntry> entries;
    std::string error;
    if (tavo::MArchiveContents::Read(bytes, entries, error)) {
        // What was read writes and reads back the same.
        std::vector<tavo::CLoadArchiveEntry> again;
        if (!tavo::MArchiveContents::Read(tavo::MArchiveContents::Write(entries), again, error) ||
            again.size() != entries.size())
            std::abort();
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (again[i].XMLSerialize() != entries[i].XMLSerialize()) std::abort();
    }
    tavo::CLoadArchiveFileEntry file;
    const std::string name = bytes.substr(0, bytes.find('\0'));
    if (file.InitializeFromFilename("/nonexistent", name)) {
        (void)file.StartDate();
        (void)file.EndDate();
        if (file.SequenceId() < 1) std::abort();
    }
    return 0;
}

/*
 * Adds the open and close rules of this reader to the shared sequential reader.
 */
#include "utilities/CTextFileReaderScrRun.h"

#include <sys/stat.h>

#include "utilities/TextFile_p.h"

namespace tavo {

CTextFileReaderScrRun::CTextFileReaderScrRun()
    : CTextFileReaderSequential(textfile::LineEnds::CrLfOrEither, /*bufferBytes=*/64 * 1024) {}

CTextFileReaderScrRun::~CTextFileReaderScrRun() = default;

void CTextFileReaderScrRun::FileClose() {
    CloseInput();
}

bool CTextFileReaderScrRun::FileOpen(const std::string& fileName) {
    CloseInput();
    // Needed here because FileClose leaves the counters of the previous file standing.
    ResetCounters();
    struct stat st {};
    // Directories are refused up front, since Linux lets a directory be opened for reading and
    // fails only the read.
    if (fileName.empty() || ::stat(fileName.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    return OpenInput(fileName);
}

}  // namespace tavo

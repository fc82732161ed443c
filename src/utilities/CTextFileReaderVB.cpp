/*
 * Adds open and close rules to the shared sequential reader.
 */
#include "utilities/CTextFileReaderVB.h"

#include "utilities/TextFile_p.h"

namespace tavo {

CTextFileReaderVB::CTextFileReaderVB()
    : CTextFileReaderSequential(textfile::LineEnds::CrOrCrLf, /*bufferBytes=*/32000) {}

CTextFileReaderVB::~CTextFileReaderVB() = default;

void CTextFileReaderVB::FileClose() {
    CloseInput();
    ResetCounters();
}

bool CTextFileReaderVB::FileOpen(const std::string& fileName) {
    // Closing first means that even a refused name leaves no file open and all counters at 0.
    FileClose();
    if (!textfile::IsNormalFile(fileName)) return false;
    return OpenInput(fileName);
}

}  // namespace tavo

#include "utilities/CTextFileReaderMapped.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "utilities/TextFile_p.h"

namespace tavo {

CTextFileReaderMapped::~CTextFileReaderMapped() {
    FileClose();
}

bool CTextFileReaderMapped::AtEOF() const {
    return view_ == nullptr || position_ >= fileSize_;
}

int32_t CTextFileReaderMapped::PercentRead() const {
    return textfile::Percent(position_, fileSize_);
}

void CTextFileReaderMapped::FileClose() {
    if (view_ != nullptr) ::munmap(const_cast<char*>(view_), static_cast<std::size_t>(fileSize_));
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    view_ = nullptr;
    fileSize_ = 0;
    position_ = 0;
    lineCount_ = 0;
}

bool CTextFileReaderMapped::FileOpen(const std::string& fileName) {
    FileClose();
    if (fileName.empty()) {
        lastError_ = "No filename specified.";
        return false;
    }
    if (!textfile::IsNormalFile(fileName)) return false;
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0) ::close(fd);
        lastError_ = "Unable to open file '" + fileName + "'";
        return false;
    }
    if (st.st_size == 0) {
        ::close(fd);
        return true;
    }
    void* view =
        ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    if (view == MAP_FAILED) {
        ::close(fd);
        lastError_ = "CreateFileMapping call failed.";
        return false;
    }
    ::madvise(view, static_cast<std::size_t>(st.st_size), MADV_SEQUENTIAL);
    fd_ = fd;
    view_ = static_cast<const char*>(view);
    fileSize_ = st.st_size;
    position_ = 0;
    lineCount_ = 0;
    return true;
}

std::string_view CTextFileReaderMapped::ReadLineBytes(long& lineNumberRead) {
    if (AtEOF()) return {};
    const char* start = view_ + position_;
    const char* end = view_ + fileSize_;
    const char* hit = textfile::FindCrOrLf(start, end);
    const std::string_view line(start, static_cast<std::size_t>(hit - start));
    if (hit < end && *hit == '\r' && hit + 1 < end && hit[1] == '\n') ++hit;
    position_ = hit < end ? (hit - view_) + 1 : fileSize_;
    lineNumberRead = ++lineCount_;
    return line;
}

}  // namespace tavo

#pragma once

#include <memory>

#include "utilities/ITextFileReader.h"

namespace tavo {

namespace textfile {
class BufferedLineInput;
enum class LineEnds;
}  // namespace textfile

/// The common part of the two readers that read a file sequentially through a
/// buffer (`CTextFileReaderVB`, `CTextFileReaderScrRun`): they count the line
/// bytes returned for `PercentRead` (line ends not counted, so a fully read file
/// with line ends shows somewhat under 100).
class CTextFileReaderSequential : public ITextFileReader {
public:
    ~CTextFileReaderSequential() override;
    CTextFileReaderSequential(const CTextFileReaderSequential&) = delete;
    CTextFileReaderSequential& operator=(const CTextFileReaderSequential&) = delete;

    bool AtEOF() const override;
    int64_t FileSize() const override { return fileSize_; }
    const std::string& LastErrorMessage() const override { return lastError_; }
    int32_t PercentRead() const override;
    std::string_view ReadLineBytes(long& lineNumberRead) override;

protected:
    CTextFileReaderSequential(textfile::LineEnds ends, std::size_t bufferBytes);
    /// Opens the input; a failure gives "Error #<number>: <description>".
    bool OpenInput(const std::string& fileName);
    void CloseInput();
    void ResetCounters();

private:
    std::unique_ptr<textfile::BufferedLineInput> input_;
    int64_t fileSize_ = 0;
    int64_t charsRead_ = 0;
    long lineCount_ = 0;
    std::string lastError_;
};

}  // namespace tavo

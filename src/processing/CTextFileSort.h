#pragma once

#include <string>

#include "processing/ITextFileSort.h"

namespace tavo {

/// The library's own sort, used when no program is registered for the sort's
/// ProgID: GNU sort from coreutils, started without a shell as
/// `LC_ALL=C sort -s -T <work folder> -o <temporary file> -- <input>`, so an
/// input name beginning with "-" is read as a name. Whole
/// lines are compared byte by byte and equal lines keep their order; a CR LF
/// line end stays part of its line, and a last line without a line end gets
/// CR LF first (through a temporary copy, only in that case).
///
/// The sorted lines go to a hidden temporary file (".tavo-…") in the output's
/// folder, which is renamed over the output with the output's permission bits,
/// so input and output may be one file and a failure or a kill leaves the old
/// output. A read-only output is refused ("File '<name>' is read-only.")
/// before anything is sorted. Temporary files are
/// removed on every way out; the sort program's own work files go to a hidden
/// work folder (".tavo-sort.…") beside the output, removed with them. The
/// window's thread yields about every 50 ms
/// while the sort program runs.
class CTextFileSort : public ITextFileSort {
  public:
    void InputFilename(const std::string& name) override { input_ = name; }
    void OutputFileName(const std::string& name) override { output_ = name; }
    /// False with the reason: the sort program's exit status and what it
    /// wrote to standard error, or the system's text and the file.
    bool Sort() override;
    std::string LastErrorMessage() override { return lastErrorMessage_; }

    /// The name of the sort program, searched on PATH ("sort").
    static const char* Program();

  private:
    bool Fail(const std::string& text);

    std::string input_;
    std::string output_;
    std::string lastErrorMessage_;
};

}  // namespace tavo

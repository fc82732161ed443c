#pragma once

#include <functional>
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
/// work folder (".tavo-sort.<pid>.…") beside the output, removed with them.
/// The window's thread yields about every 50 ms while the sort program runs.
///
/// The sort program works for the run that started it (win::Process::
/// RunGuarded): it ends when this program ends, however it ends, and holds
/// the run's definition lock until it has; a kill of this program leaves its
/// hidden files, which the next run of the definition removes.
class CTextFileSort : public ITextFileSort {
  public:
    /// `cancel`, asked about every 50 ms while the sort program runs (after
    /// the yield), stops the program when it answers True: `Sort` then fails.
    /// `heldDescriptor` (-1: none) is held by the program until it has ended.
    explicit CTextFileSort(std::function<bool()> cancel = {}, int heldDescriptor = -1)
        : cancel_(std::move(cancel)), heldDescriptor_(heldDescriptor) {}

    void InputFilename(const std::string& name) override { input_ = name; }
    void OutputFileName(const std::string& name) override { output_ = name; }
    /// False with the reason: the sort program's exit status and what it
    /// wrote to standard error, the system's text and the file, or "The sort
    /// program was stopped." after a cancel.
    bool Sort() override;
    std::string LastErrorMessage() override { return lastErrorMessage_; }

    /// The name of the sort program, searched on PATH ("sort").
    static const char* Program();

  private:
    bool Fail(const std::string& text);

    std::function<bool()> cancel_;
    int heldDescriptor_ = -1;
    std::string input_;
    std::string output_;
    std::string lastErrorMessage_;
};

}  // namespace tavo

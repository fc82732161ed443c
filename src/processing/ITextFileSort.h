#pragma once

#include <string>

namespace tavo {

/// The sort of a processing run ("TavoSort.CTextFileSort"): sorts the lines of
/// one text file into another. Set both names, then call `Sort`.
class ITextFileSort {
  public:
    virtual ~ITextFileSort() = default;

    /// The full path of the file to sort.
    virtual void InputFilename(const std::string& name) = 0;
    /// The full path of the sorted file; it may name the input itself.
    virtual void OutputFileName(const std::string& name) = 0;
    /// True when the output holds the sorted lines; False with the reason in
    /// `LastErrorMessage`, the output left as it was.
    virtual bool Sort() = 0;
    virtual std::string LastErrorMessage() = 0;
};

}  // namespace tavo

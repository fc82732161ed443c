#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tavo::app {

/// The words bound to one command line: a value word by its name ("FILE"),
/// an option word ("--replace-existing") by itself.
class HostArguments {
  public:
    bool Has(const std::string& Word) const { return values_.count(Word) != 0; }
    /// The value bound to `Word`, or `Default` when it was left out.
    std::string Value(const std::string& Word, const std::string& Default = {}) const;
    void Bind(const std::string& Word, const std::string& Value) { values_[Word] = Value; }

  private:
    std::map<std::string, std::string> values_;
};

/// One way of starting tavo-admin, as one row of its command table: the
/// option ("" for none), the words that may follow it, the help line of the
/// usage text and what it does. A word in [ ] may be left out (only at the
/// end, or before other words that may be left out); a word that begins with
/// "--" is given as it stands, any other names a value.
struct HostCommand {
    std::string option;
    std::vector<std::string> words;
    std::string help;
    std::function<int(const HostArguments&)> run;
};

/// Finds the command of `Args` (the arguments without the program name) in
/// `Commands` and binds its words. False with the reason in `Error` for an
/// unknown option, a missing word or a word left over.
bool ParseCommandLine(const std::vector<HostCommand>& Commands,
                      const std::vector<std::string>& Args, const HostCommand*& Command,
                      HostArguments& Bound, std::string& Error);

/// The usage text made from the command table: one line per command, its
/// words, and its help line.
std::string Usage(const std::vector<HostCommand>& Commands, const std::string& Program);

}  // namespace tavo::app

/*
 * Matches a program's arguments against a table of command rows and makes the usage text from that
 * same table. ParseCommandLine picks a row by its option, then walks the row's words and the
 * arguments side by side, binding each match in HostArguments. Usage sets each row's synopsis
 * beside its help text. Both read the table alone, so a new row needs no change here.
 */
#include "HostCommandLine.h"

#include <cstddef>

namespace tavo::app {
namespace {

constexpr std::size_t kHelpColumn = 44;
constexpr std::size_t kLineWidth = 80;

/// `help` broken into lines of the help column's width, the later ones
/// indented to that column.
std::string Wrapped(const std::string& help) {
    std::string text, line;
    std::size_t start = 0;
    while (start < help.size()) {
        std::size_t end = help.find(' ', start);
        if (end == std::string::npos) end = help.size();
        const std::string word = help.substr(start, end - start);
        // The help text has 36 characters a line (80 - 44). A longer word is not cut but stands on
        // a line of its own.
        if (!line.empty() && kHelpColumn + line.size() + 1 + word.size() > kLineWidth) {
            text += line + "\n" + std::string(kHelpColumn, ' ');
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
        start = end + 1;
    }
    return text + line;
}

bool IsOptional(const std::string& word) {
    // The size test keeps a bare "[]" from counting as an optional word with no name.
    return word.size() > 2 && word.front() == '[' && word.back() == ']';
}

std::string Bare(const std::string& word) {
    return IsOptional(word) ? word.substr(1, word.size() - 2) : word;
}

bool IsOption(const std::string& word) {
    return word.starts_with("--");
}

std::string Synopsis(const HostCommand& command, const std::string& program) {
    std::string line = program;
    if (!command.option.empty()) line += " " + command.option;
    for (const std::string& word : command.words) line += " " + word;
    return line;
}

}  // namespace

std::string HostArguments::Value(const std::string& Word, const std::string& Default) const {
    auto it = values_.find(Word);
    return it == values_.end() ? Default : it->second;
}

bool ParseCommandLine(const std::vector<HostCommand>& Commands,
                      const std::vector<std::string>& Args, const HostCommand*& Command,
                      HostArguments& Bound, std::string& Error) {
    Command = nullptr;
    Bound = {};
    // A first argument without "--" is no option: it selects the "" row and is matched as that
    // row's first word.
    const std::string option = Args.empty() || !IsOption(Args.front()) ? "" : Args.front();
    // `Command` will point into `Commands`, so the table must outlive its use.
    for (const HostCommand& candidate : Commands)
        if (candidate.option == option) Command = &candidate;
    if (Command == nullptr) {
        Error = "unknown option " + option;
        return false;
    }
    std::size_t next = option.empty() ? 0 : 1;
    for (const std::string& word : Command->words) {
        const std::string bare = Bare(word);
        // An argument that does not fit leaves `next` where it is, to be tried on the next word.
        // With words [ID] [DSN] [--keep-default] and arguments "X --keep-default", X binds to ID,
        // DSN is passed over and the flag binds.
        const bool given =
            next < Args.size() && (IsOption(bare) ? Args[next] == bare : !IsOption(Args[next]));
        if (given) {
            Bound.Bind(bare, Args[next++]);
            continue;
        }
        if (!IsOptional(word)) {
            Error = (option.empty() ? std::string("the command line") : option) + " needs " + bare;
            return false;
        }
    }
    if (next < Args.size()) {
        Error = "unexpected argument " + Args[next];
        return false;
    }
    return true;
}

std::string Usage(const std::vector<HostCommand>& Commands, const std::string& Program) {
    std::string text = "usage:\n";
    for (const HostCommand& command : Commands) {
        std::string line = "  " + Synopsis(command, Program);
        // At least two spaces must part synopsis and help: 42 characters still fit, while 43 move
        // the help to the next line.
        if (line.size() + 2 > kHelpColumn)
            line += "\n" + std::string(kHelpColumn, ' ');
        else
            line.resize(kHelpColumn, ' ');
        text += line + Wrapped(command.help) + "\n";
    }
    return text;
}

}  // namespace tavo::app

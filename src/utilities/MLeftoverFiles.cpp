/*
 * Goes through the direct entries of one folder and deletes those whose name and kind mark them as
 * leftovers. Two name parsers extract the pid of the program that made an entry, and ProcessExists
 * tells whether that process is still there. Matching files are unlinked and matching work folders
 * are removed with their contents, so loosening a parser widens what gets deleted.
 */
#include "utilities/MLeftoverFiles.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <string_view>

#include <signal.h>
#include <unistd.h>

namespace tavo::MLeftoverFiles {
namespace {

namespace fs = std::filesystem;

/// True when `text` is one or more decimal digits.
bool Digits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) != 0;
    });
}

/// True when `pid` names a process that still exists.
bool ProcessExists(std::string_view pid) {
    // Nine digits fit both long and pid_t, so the conversion cannot overflow; a longer number
    // counts as a process that does not exist.
    if (pid.size() > 9) return false;
    const pid_t number = static_cast<pid_t>(std::stol(std::string(pid)));
    // Signal 0 only tests for existence, and EPERM means the process exists under another user.
    // Pid 0 is excluded because kill would address the caller's own process group.
    return number > 0 && (::kill(number, 0) == 0 || errno == EPERM);
}

/// The pid in the name of a temporary file; "" for any other name.
std::string_view TemporaryFilePid(std::string_view name) {
    constexpr std::string_view prefix = ".tavo-";
    if (name.substr(0, prefix.size()) != prefix) return {};
    std::string_view rest = name.substr(prefix.size());
    std::string_view parts[3];
    // The fields are cut from the right because the file's own name may hold dots:
    // ".tavo-a.txt.123.0a1b2c3d.4" yields count 4, the hexadecimal part, pid 123 and the rest
    // "a.txt".
    for (std::string_view& part : parts) {
        const std::size_t dot = rest.rfind('.');
        if (dot == std::string_view::npos) return {};
        part = rest.substr(dot + 1);
        rest = rest.substr(0, dot);
    }
    const std::string_view count = parts[0], hex = parts[1], pid = parts[2];
    const bool hexDigits = hex.size() == 8 && std::all_of(hex.begin(), hex.end(), [](char c) {
                               return std::isxdigit(static_cast<unsigned char>(c)) != 0;
                           });
    if (rest.empty() || !Digits(count) || !hexDigits || !Digits(pid)) return {};
    return pid;
}

/// For a sort's work folder: true, and its pid or "" for none. False for any
/// other name.
bool SortWorkFolder(std::string_view name, std::string_view& pid) {
    constexpr std::string_view prefix = ".tavo-sort.";
    if (name.substr(0, prefix.size()) != prefix) return false;
    const std::string_view rest = name.substr(prefix.size());
    const std::size_t dot = rest.find('.');
    const std::string_view unique = dot == std::string_view::npos ? rest : rest.substr(dot + 1);
    pid = dot == std::string_view::npos ? std::string_view() : rest.substr(0, dot);
    const bool letters =
        unique.size() == 6 && std::all_of(unique.begin(), unique.end(), [](char c) {
            return std::isalnum(static_cast<unsigned char>(c)) != 0;
        });
    // Digits also refuses an empty pid before a dot, so ".tavo-sort..Ab12Cd" does not pass for the
    // form without a pid.
    return letters && (dot == std::string_view::npos || Digits(pid));
}

}  // namespace

void RemoveWhatEndedProgramsLeft(const std::string& folder) {
    std::error_code ec;
    for (fs::directory_iterator entry(folder, ec), end; !ec && entry != end; entry.increment(ec)) {
        const std::string name = entry->path().filename().string();
        const fs::file_status status = entry->symlink_status(ec);
        if (ec) break;
        std::string_view pid;
        if (fs::is_regular_file(status)) {
            pid = TemporaryFilePid(name);
            if (!pid.empty() && !ProcessExists(pid)) ::unlink(entry->path().c_str());
        } else if (fs::is_directory(status) && SortWorkFolder(name, pid) &&
                   (pid.empty() || !ProcessExists(pid))) {
            // A separate error code keeps a failed removal from ending the loop, which stops once
            // ec is set.
            std::error_code ignored;
            fs::remove_all(entry->path(), ignored);
        }
    }
}

}  // namespace tavo::MLeftoverFiles

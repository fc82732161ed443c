/*
 * Opens a document in steps: the verb is checked, the target is sorted into web address, other
 * scheme or local file, and only then does the host's shell see it. Refusals, standard exceptions
 * thrown by the shell and numeric results come back as text, with an empty string for success. One
 * table turns codes into text, also for a missing file noticed before the shell is called.
 */
#include "utilities/forms/MShellExecute.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <system_error>

#include "host/Host.h"

namespace tavo::MShellExecute {
namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

bool HasPrefixNoCase(const std::string& text, const std::string& prefix) {
    return text.size() > prefix.size() && Lower(text.substr(0, prefix.size())) == prefix;
}

// "mailto:x" has its colon at 6 behind letters only, so it counts as a URL; a path such as "C:\a"
// already fails the length test.
bool LooksLikeUrl(const std::string& target) {
    const auto colon = target.find(':');
    if (colon == std::string::npos || colon < 2) return false;  // "C:" is a drive, not a scheme
    return std::all_of(
        target.begin(), target.begin() + static_cast<long>(colon),
        [](unsigned char c) { return std::isalnum(c) || c == '+' || c == '-' || c == '.'; });
}

}  // namespace

bool IsWebAddress(const std::string& target) {
    for (const char* scheme : {"http://", "https://"}) {
        if (!HasPrefixNoCase(target, scheme)) continue;
        const std::string rest = target.substr(std::string(scheme).size());
        return !rest.empty() && rest.front() != '/' &&
               std::none_of(rest.begin(), rest.end(),
                            [](unsigned char c) { return std::iscntrl(c) || c == ' '; });
    }
    return false;
}

std::string ShellOpen(const std::string& fileName) {
    return ShellExecuteDocument("open", fileName);
}

std::string ShellExecuteDocument(const std::string& operation, const std::string& file) {
    const std::string verb = Lower(operation);
    if (!verb.empty() && verb != "open") return "Unsupported shell operation '" + operation + "'";

    std::string target = file;
    if (!IsWebAddress(file)) {
        if (LooksLikeUrl(file))
            return "Only local files and http or https addresses can be opened: '" + file + "'";
        std::error_code ec;
        const std::filesystem::path path(file);
        // The overload with an error code returns false instead of throwing, so a missing file, a
        // folder and a path that cannot be examined all give code 2.
        if (file.empty() || !std::filesystem::is_regular_file(path, ec))
            return ShellExecuteErrorText(2);
        target = std::filesystem::absolute(path, ec).string();
    }
    long result = 0;
    try {
        result = host::ShellService().Open(target);
    } catch (const std::exception& e) {
        return e.what();
    }
    return ShellExecuteErrorText(result);
}

std::string ShellExecuteErrorText(long code) {
    switch (code) {
        case 2:
            return "File not found";
        case 3:
            return "Path not found";
        case 5:
            return "Access denied";
        case 8:
            return "Out of memory";
        case 11:
            return "Invalid EXE file or error in EXE image";
        case 26:
            return "A sharing violation occurred";
        case 27:
            return "Incomplete or invalid file association";
        case 28:
            return "DDE Time out";
        case 29:
            return "DDE transaction failed";
        case 30:
            return "DDE busy";
        case 31:
            return "No association for file extension";
        case 32:
            return "DLL not found";
        default:
            break;
    }
    // Codes without a text of their own, such as 0, 4 or a negative number, fall through to the
    // general text.
    if (code > 32) return "";
    return "Unable to open the document (error " + std::to_string(code) + ")";
}

}  // namespace tavo::MShellExecute

/*
 * Keeps a file name with the version texts read for it. ClassName resolves a class to its file and
 * hands over to FileName, which checks that the file exists before it refreshes.
 */
#include "utilities/CVerInfo.h"

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "win/Components.h"

namespace tavo {
namespace {

std::string VersionText(const win::VersionWords& words) {
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) text += '.';
        // The cast makes words above 32767 come out negative.
        text += std::to_string(static_cast<int16_t>(words[i]));
    }
    return text;
}

}  // namespace

void CVerInfo::FileName(const std::string& value) {
    std::error_code ec;
    // The error_code overload reports a failed check as false instead of throwing.
    if (value.empty() || !std::filesystem::exists(value, ec)) return;
    fileName_ = value;
    Refresh();
}

void CVerInfo::ClassName(const std::string& progId) {
    win::Component component;
    std::string error;
    if (!win::Components::Find(progId, component, error)) return;
    FileName(component.file.string());
}

void CVerInfo::Refresh() {
    // Cleared first, so a failed read leaves empty texts rather than those of the previous file.
    fileVersion_.clear();
    productVersion_.clear();
    win::VersionWords file{}, product{};
    if (!win::Components::FileVersion(fileName_, file, product)) return;
    fileVersion_ = VersionText(file);
    productVersion_ = VersionText(product);
}

}  // namespace tavo

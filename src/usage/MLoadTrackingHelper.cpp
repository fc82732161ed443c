/*
 * Finds the trimmed, upper-cased text in a fixed table by exact match, so " rate " gives "Rate"
 * while "RATES" matches no entry and gives "Unknown".
 */
#include "usage/MLoadTrackingHelper.h"

#include <utility>

#include "vb/Strings.h"

namespace tavo::MLoadTrackingHelper {

std::string NormalizeFileType(const std::string& FileType) {
    static const std::pair<const char*, const char*> kTypes[] = {
        {"CLIENT", "Client"},
        {"RATE", "Rate"},
        {"RESUTIL", "ResUtil"},
        {"SUMMARY", "Summary"},
        {"DETAIL", "Detail"},
        {"IDENT", "Ident"},
        {"ALL", ""},
        {"", ""},
    };
    const std::string key = vb::UCase(vb::Trim(FileType));
    for (const auto& [name, canonical] : kTypes)
        if (key == name) return canonical;
    return "Unknown";
}

}  // namespace tavo::MLoadTrackingHelper

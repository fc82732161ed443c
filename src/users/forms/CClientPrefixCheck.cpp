/*
 * Looks for an allowed code that overlaps a picked prefix in either direction, comparing letters
 * exactly as written.
 */
#include "users/forms/CClientPrefixCheck.h"

#include "vb/Strings.h"

namespace tavo::CClientPrefixCheck {

std::optional<std::string> Conflict(const std::string& picked,
                                    const std::vector<std::string>& existing) {
    const std::string p = vb::RTrim(picked);
    const std::size_t length = vb::Trim(picked).size();
    for (const std::string& code : existing) {
        const std::string e = vb::RTrim(code);
        if (!e.empty() && length > 0 && e.substr(0, length) == p) return e;
    }
    // Codes "A" and "ABC" with "AB" picked give "ABC", not the earlier "A", because the first loop
    // has already returned.
    for (const std::string& code : existing) {
        const std::string e = vb::Trim(code);
        if (!e.empty() && p.substr(0, e.size()) == e) return vb::RTrim(code);
    }
    return std::nullopt;
}

}  // namespace tavo::CClientPrefixCheck

/*
 * Holds the user editor's conversions between stored values and what its fields show, as functions
 * that keep no state between calls.
 */
#include "users/forms/CUserEditorRules.h"

#include "vb/Strings.h"

namespace tavo::CUserEditorRules {

const std::vector<std::string>& ViewerTexts() {
    static const std::vector<std::string> texts{"Default", "ActiveX (Internet Explorer only)",
                                                "Java using Browser JVM (Netscape)", "HTML"};
    return texts;
}

int ViewerListIndex(int16_t storedCode) {
    if (storedCode <= 0) return 0;
    // With four texts, code 4 gives position 3 and code 5 falls through to -1.
    if (storedCode <= static_cast<int16_t>(ViewerTexts().size())) return storedCode - 1;
    return -1;
}

int16_t ViewerCodeToSave(int listIndex, int16_t storedCode) {
    // Position -1 must not be turned into a code: it would write 0 over a stored 7 the list cannot
    // show.
    if (listIndex < 0) return storedCode;
    return static_cast<int16_t>(listIndex + 1);
}

void SplitDomainAccount(const std::string& stored, std::string& domainName,
                        std::string& domainUser) {
    // Only the first backslash divides: "DOM\a\b" gives "DOM" and "a\b". The outputs must be other
    // strings than `stored`, which is still read after the first one is written.
    const std::size_t slash = stored.find('\\');
    if (slash == std::string::npos) {
        domainName.clear();
        domainUser = stored;
        return;
    }
    domainName = stored.substr(0, slash);
    domainUser = stored.substr(slash + 1);
}

std::string JoinDomainAccount(const std::string& domainName, const std::string& domainUser) {
    const bool hasUser = !vb::Trim(domainUser).empty();
    // Trimming serves the test only.
    if (!vb::Trim(domainName).empty()) return hasUser ? domainName + "\\" + domainUser : "";
    return hasUser ? domainUser : "";
}

bool PasswordsMatch(const std::string& newPassword, const std::string& confirmation) {
    return vb::Trim(newPassword) == vb::Trim(confirmation);
}

std::string LeaveGroupsQuestion(const std::string& userId, const std::vector<std::string>& groupIds,
                                const std::vector<std::string>& groupNames) {
    std::string groups;
    for (std::size_t g = 0; g < groupIds.size(); ++g) {
        // The names may be fewer than the ids; a group beyond their end is shown by its id alone.
        const std::string name = g < groupNames.size() ? vb::Trim(groupNames[g]) : "";
        groups += (g == 0 ? "'" : ", '") + vb::Trim(groupIds[g]) + "'" +
                  (name.empty() ? "" : " (" + name + ")");
    }
    return "Okay to take user '" + vb::Trim(userId) + "' out of " +
           (groupIds.size() == 1 ? "group " : "groups ") + groups +
           "?\r\n\r\nThe user will then belong to no group.";
}

}  // namespace tavo::CUserEditorRules

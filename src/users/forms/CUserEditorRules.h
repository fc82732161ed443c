#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavo {

/// The rules of the user editor and its password confirmation that need no
/// widgets: the report viewer list, the domain account's two fields, and the
/// comparison of a new password with its confirmation.
namespace CUserEditorRules {

/// The viewer list's entries, position 0 first; position n stores code n + 1.
const std::vector<std::string>& ViewerTexts();
/// The list position that shows a stored viewer code: 0 ("Default") for 0
/// and below, code - 1 for 1 to 4, -1 (no entry) for a code above 4.
int ViewerListIndex(int16_t storedCode);
/// The code that OK writes: position + 1 for a chosen entry; the stored code
/// when no entry is chosen (a code the list cannot show stays as it was).
int16_t ViewerCodeToSave(int listIndex, int16_t storedCode);

/// Splits a stored domain account at its first backslash into the domain
/// name and the account name; without a backslash the whole text is the
/// account name and the domain name is empty.
void SplitDomainAccount(const std::string& stored, std::string& domainName,
                        std::string& domainUser);
/// The domain account that OK stores from the two fields: "domain\user" (each
/// as typed) when both hold more than blanks, the account name alone when only
/// it does, else empty (a domain name without an account saves nothing).
std::string JoinDomainAccount(const std::string& domainName, const std::string& domainUser);

/// Whether a new password and its confirmation match: compared after
/// removing the blanks around each, letter case counting.
bool PasswordsMatch(const std::string& newPassword, const std::string& confirmation);

/// The question OK asks before "(none)" takes a member out of his groups:
/// "Okay to take user '<id>' out of group '<group id>' (<full name>)?",
/// every group named ("groups 'A' (…), 'B'" for a user in several; a group
/// without a full name by its id alone), then that he will belong to no group.
std::string LeaveGroupsQuestion(const std::string& userId, const std::vector<std::string>& groupIds,
                                const std::vector<std::string>& groupNames);

}  // namespace CUserEditorRules

}  // namespace tavo

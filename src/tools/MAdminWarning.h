#pragma once

#include <string>

namespace tavo {
class IDBInfo;
}

/// The warning that the database tool windows show before they create or drop
/// database objects when the login may not administer the database.
namespace tavo::MAdminWarning {

/// The title of the warning in every window.
inline constexpr const char* Title = "Initialize Database";

/// The warning before objects are created: "You are currently logged into the
/// database as user '<userId>'" first when `userId` is not empty, then the
/// authority, permission and advice sentences and the question, separated by
/// empty lines.
std::string Text(const std::string& userId);
/// The shorter warning before tables are dropped (no user line).
std::string DropText();

/// The opening of the box that says why the check could not be made.
inline constexpr const char* CheckFailedPrefix =
    "Unable to check the database authority of this userid: ";

/// Asks the dialect whether the login may administer the database; when it
/// may not, shows `text` (Text of the user id the dialect gave, or DropText
/// when `forDrop`) with Yes and No, the warning icon and No preselected.
/// When the check itself fails, shows CheckFailedPrefix and its reason (over
/// a session the server ended, the sentence that says so and how to connect
/// anew) with the critical icon instead, and the work does not go on. True
/// when the work may go on (an administrator, or Yes).
bool Confirm(IDBInfo& dialect, bool forDrop = false);

}  // namespace tavo::MAdminWarning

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

/// Asks the dialect whether the login may administer the database; when it
/// may not, shows `text` (Text of the user id the dialect gave, or DropText
/// when `forDrop`) with Yes and No, the warning icon and No preselected.
/// True when the work may go on (an administrator, or Yes).
bool Confirm(IDBInfo& dialect, bool forDrop = false);

}  // namespace tavo::MAdminWarning

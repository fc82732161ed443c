#pragma once

#include <string>

#include <QString>

#include "utilities/forms/CKeyedList.h"

namespace tavo {
class CTableUserGroup;
}

namespace tavo::MUserForms {

inline QString Q(const std::string& text) { return QString::fromStdString(text); }
inline std::string S(const QString& text) { return text.toStdString(); }

/// Reads every user and adds one row per user (key "U#" + the id as stored;
/// cells the id trimmed, the full name and, with `withSession`, the web
/// session id; values the id as stored, the full name and the id trimmed).
/// False when the list cannot be read.
bool AddUserRows(CKeyedList::Fill& fill, CTableUserGroup& store, bool withSession);

/// "Unable to read the groups of user '" + the id trimmed + "': " + `reason`:
/// the box of a window that needed the user's groups and could not read them.
std::string GroupsUnreadText(const std::string& userId, const std::string& reason);

/// "Error#" + number + ": " + description, the text of an unexpected error.
std::string UnexpectedErrorText(long number, const std::string& description);

}  // namespace tavo::MUserForms

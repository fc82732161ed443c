#pragma once

#include <string>
#include <vector>

/// How user ids are compared. Every database folds letter case its own way
/// (SQLite's UPPER only the 26 ASCII letters), so ids are never compared by
/// the database: the candidate ids are read and compared here, and statements
/// name the stored forms that matched.
namespace tavo::MUserIds {

/// The id without leading and trailing blanks: the form ids are stored in
/// and looked up by.
std::string Trimmed(const std::string& UserId);

/// The key two ids compare by: trimmed, each letter in capitals by its
/// Unicode simple case mapping (so "jürgen", "JÜRGEN" and " Jürgen " share one).
std::string Folded(const std::string& UserId);

/// Of the `Stored` ids, those that name the user `UserId` names: the one equal
/// to `UserId` byte for byte when there is one (an id stored with blanks before
/// ids were trimmed keeps its own rows), else every one whose folded form is
/// `UserId`'s.
std::vector<std::string> Matching(const std::vector<std::string>& Stored,
                                  const std::string& UserId);

}  // namespace tavo::MUserIds

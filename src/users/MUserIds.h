#pragma once

#include <map>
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
/// ids were trimmed keeps its own rows), else those equal to it but for
/// trailing blanks (the padding of a CHAR column), else every one whose folded
/// form is `UserId`'s.
std::vector<std::string> Matching(const std::vector<std::string>& Stored,
                                  const std::string& UserId);

/// The key each of the `Stored` ids keeps as a list row's key: the id
/// without the trailing blanks a CHAR column pads it with, unless another
/// stored id differs from it only by trailing blanks; then its whole stored
/// form, so that each row still finds its own user (see `Matching`).
std::map<std::string, std::string> ListKeys(const std::vector<std::string>& Stored);

}  // namespace tavo::MUserIds

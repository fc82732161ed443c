#pragma once

#include <string>

namespace tavo {

/// The texts of the Database Objects Manager's rows and messages.
class CDBObjectRows {
  public:
    /// "O#" + the 1-based index of the definition.
    static std::string Key(std::size_t index);
    /// The index of a row key; 0 for a key that is not "O#" + a number.
    static std::size_t IndexOfKey(const std::string& key);
    /// The description up to its first line feed, followed by " (more) ..."
    /// when it was cut.
    static std::string ShortDescription(const std::string& description);
    /// Whether a definition of `typeDescription` is listed under the type
    /// choice `typeText` ("All" lists every type), without regard to case.
    static bool Matches(const std::string& typeText, const std::string& typeDescription);
    /// The text of "Object Details".
    static std::string Details(const std::string& name, const std::string& version,
                               const std::string& typeDescription, bool exists,
                               const std::string& owner, const std::string& description);
    /// "1 database object <done>." or "<n> database objects <done>.".
    static std::string CountText(long count, const std::string& done);
};

}  // namespace tavo

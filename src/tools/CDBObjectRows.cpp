/*
 * Turns database object definitions into the row keys, short descriptions and message texts of a
 * list, and row keys back into indexes. The functions are static and keep no state.
 */
#include "CDBObjectRows.h"

#include <cctype>

#include "vb/Strings.h"

namespace tavo {

std::string CDBObjectRows::Key(std::size_t index) {
    return "O#" + std::to_string(index);
}

std::size_t CDBObjectRows::IndexOfKey(const std::string& key) {
    // The size limits admit one to ten digits after the prefix, so "O#12" gives 12 while "O#" and
    // "O#1a" give 0. Since indexes start at 1, 0 can stand for no row.
    if (key.size() < 3 || key.size() > 12 || key.compare(0, 2, "O#") != 0) return 0;
    for (std::size_t i = 2; i < key.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(key[i]))) return 0;
    return static_cast<std::size_t>(std::stoul(key.substr(2)));
}

std::string CDBObjectRows::ShortDescription(const std::string& description) {
    const std::size_t feed = description.find('\n');
    if (feed == std::string::npos) return description;
    return description.substr(0, feed) + " (more) ...";
}

bool CDBObjectRows::Matches(const std::string& typeText, const std::string& typeDescription) {
    const std::string upper = vb::UCase(typeText);
    return upper == "ALL" || upper == vb::UCase(typeDescription);
}

// The owner is used only when the object exists, so its value does not matter otherwise.
std::string CDBObjectRows::Details(const std::string& name, const std::string& version,
                                   const std::string& typeDescription, bool exists,
                                   const std::string& owner, const std::string& description) {
    return name + " " + version + " is a " + typeDescription + ".\n\n" +
           (exists ? "This object exists in the database and is owned by '" + owner + "'."
                   : std::string("This object does not exist in the database.")) +
           "\n\nObject Description: \n\"" + description + "\"";
}

std::string CDBObjectRows::CountText(long count, const std::string& done) {
    if (count == 1) return "1 database object " + done + ".";
    return std::to_string(count) + " database objects " + done + ".";
}

}  // namespace tavo

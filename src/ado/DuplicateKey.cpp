/*
 * Judges from SQLSTATE, native code and message text whether a failure means that a key is taken.
 * A state that is conclusive alone is tested first, then codes that need a second sign.
 */
#include "DuplicateKey.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace tavo::ado {

namespace {

// `part` must be lower case, since only the text is lowered.
bool Mentions(const std::string& text, const char* part) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find(part) != std::string::npos;
}

}  // namespace

bool IsDuplicateKey(const Error& error) {
    if (error.Number() == 0) return false;
    const std::string& state = error.SQLState();
    if (state == "23505") return true;
    const long native = error.NativeError();
    const std::string& text = error.Description();
    if (native == 19 || native == 1555 || native == 2067)
        return Mentions(text, "unique") || Mentions(text, "primary key");
    // SQLite's codes are settled above, before this class test, so they count under a state such
    // as HY000 too.
    if (state.rfind("23", 0) != 0) return false;
    if (native == 1) return Mentions(text, "ora-00001") || Mentions(text, "unique constraint");
    return native == 2627 || native == 2601 || native == -803;
}

bool IsDuplicateKey(const Errors& errors) {
    return std::any_of(errors.begin(), errors.end(),
                       [](const Error& error) { return IsDuplicateKey(error); });
}

}  // namespace tavo::ado

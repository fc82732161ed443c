#include "users/MUserIds.h"

#include <locale.h>
#include <wctype.h>
#include <set>

#include "vb/Strings.h"
#include "vb/Utf8.h"

namespace tavo::MUserIds {

namespace {

// The C.UTF-8 character classes carry the Unicode case mappings whatever the
// process's own locale; made once, kept for the life of the process.
locale_t UnicodeCType() {
    static const locale_t ctype = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return ctype;
}

}  // namespace

std::string Trimmed(const std::string& UserId) {
    return vb::Trim(UserId);
}

std::string Folded(const std::string& UserId) {
    const std::string id = Trimmed(UserId);
    const locale_t ctype = UnicodeCType();
    if (ctype == static_cast<locale_t>(0)) return vb::UCase(id);
    std::string folded;
    folded.reserve(id.size());
    for (std::size_t i = 0; i < id.size();) {
        const std::size_t at = i;
        char32_t c = 0;
        if (!vb::DecodeUtf8(id, i, c)) {
            folded += id[at];  // a byte of no character is kept as it is
            continue;
        }
        vb::AppendUtf8(folded, static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), ctype)));
    }
    return folded;
}

std::vector<std::string> Matching(const std::vector<std::string>& Stored,
                                  const std::string& UserId) {
    for (const std::string& id : Stored)
        if (id == UserId) return {id};
    // A CHAR column hands its ids back padded: " carol" is stored " carol  "
    // and must not be taken for "carol", which folds alike.
    std::vector<std::string> matching;
    for (const std::string& id : Stored)
        if (vb::RTrim(id) == vb::RTrim(UserId)) matching.push_back(id);
    if (!matching.empty()) return matching;
    const std::string key = Folded(UserId);
    for (const std::string& id : Stored)
        if (Folded(id) == key) matching.push_back(id);
    return matching;
}

std::map<std::string, std::string> ListKeys(const std::vector<std::string>& Stored) {
    const std::set<std::string> ids(Stored.begin(), Stored.end());
    std::map<std::string, int> padded;
    for (const std::string& id : ids) ++padded[vb::RTrim(id)];
    std::map<std::string, std::string> keys;
    for (const std::string& id : ids) {
        const std::string key = vb::RTrim(id);
        keys[id] = padded[key] == 1 ? key : id;
    }
    return keys;
}

}  // namespace tavo::MUserIds

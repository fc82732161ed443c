#include "users/MUserIds.h"

#include <locale.h>
#include <wctype.h>

#include "vb/Strings.h"

namespace tavo::MUserIds {

namespace {

// The C.UTF-8 character classes carry the Unicode case mappings whatever the
// process's own locale; made once, kept for the life of the process.
locale_t UnicodeCType() {
    static const locale_t ctype = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return ctype;
}

// Appends the code point as UTF-8.
void Append(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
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
        const auto lead = static_cast<unsigned char>(id[i]);
        const std::size_t length = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (length == 1 || i + length > id.size()) {
            folded += static_cast<char>(lead >= 'a' && lead <= 'z' ? lead - ('a' - 'A') : lead);
            ++i;
            continue;
        }
        char32_t c = lead & (0xFF >> (length + 1));
        bool valid = true;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(id[i + k]);
            valid = valid && (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        if (!valid) {
            folded += id[i++];
            continue;
        }
        Append(folded, static_cast<char32_t>(towupper_l(static_cast<wint_t>(c), ctype)));
        i += length;
    }
    return folded;
}

std::vector<std::string> Matching(const std::vector<std::string>& Stored,
                                  const std::string& UserId) {
    for (const std::string& id : Stored)
        if (id == UserId) return {id};
    const std::string key = Folded(UserId);
    std::vector<std::string> matching;
    for (const std::string& id : Stored)
        if (Folded(id) == key) matching.push_back(id);
    return matching;
}

}  // namespace tavo::MUserIds

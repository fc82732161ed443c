#include "utilities/CRegKeyList.h"

#include "utilities/CRegValue_p.h"

namespace tavo {
namespace {

/// The code points of a UTF-8 text (a byte of a broken sequence stands for
/// itself).
std::u32string CodePoints(const std::string& text) {
    std::u32string out;
    std::size_t i = 0;
    while (i < text.size()) {
        auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (i + extra >= text.size()) extra = 0;
        char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
        for (std::size_t k = 1; k <= extra; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out += cp;
        i += 1 + extra;
    }
    return out;
}

/// Matches one character against the bracket list starting after "[" at
/// `p`; moves `p` past the closing "]". False in `valid` when it is not closed.
bool MatchList(const std::u32string& pattern, std::size_t& p, char32_t c, bool& valid) {
    bool negate = p < pattern.size() && pattern[p] == U'!';
    if (negate) ++p;
    bool found = false;
    while (p < pattern.size() && pattern[p] != U']') {
        char32_t lo = pattern[p];
        char32_t hi = lo;
        if (p + 2 < pattern.size() && pattern[p + 1] == U'-' && pattern[p + 2] != U']') {
            hi = pattern[p + 2];
            p += 2;
        }
        if (c >= lo && c <= hi) found = true;
        ++p;
    }
    if (p >= pattern.size()) {
        valid = false;
        return false;
    }
    ++p;  // the "]"
    return found != negate;
}

bool Like(const std::u32string& text, std::size_t t, const std::u32string& pattern, std::size_t p,
          bool& valid) {
    while (p < pattern.size()) {
        char32_t pc = pattern[p];
        if (pc == U'*') {
            while (p < pattern.size() && pattern[p] == U'*') ++p;
            if (p == pattern.size()) return true;
            for (std::size_t k = t; k <= text.size(); ++k) {
                if (Like(text, k, pattern, p, valid)) return true;
                if (!valid) return false;
            }
            return false;
        }
        if (pc == U'[' && p + 1 < pattern.size() && pattern[p + 1] == U']') {
            p += 2;  // "[]" matches no character at all
            continue;
        }
        if (t >= text.size()) return false;
        char32_t c = text[t];
        if (pc == U'?') {
            ++p;
        } else if (pc == U'#') {
            if (c < U'0' || c > U'9') return false;
            ++p;
        } else if (pc == U'[') {
            ++p;
            if (!MatchList(pattern, p, c, valid)) return false;
        } else {
            if (c != pc) return false;
            ++p;
        }
        ++t;
    }
    return t == text.size();
}

bool MatchesFilter(const std::string& name, const std::string& filter) {
    bool valid = true;
    return Like(CodePoints(name), 0, CodePoints(filter), 0, valid) && valid;
}

}  // namespace

std::string CRegKeyList::ItemByIndex(long Index) const {
    if (Index < 1 || Index > Count()) return "";
    return items_[static_cast<std::size_t>(Index - 1)];
}

void CRegKeyList::SetTargetMachine(const std::string& value) {
    targetMachine_ = regwrap::NormalizeMachine(value);
}

std::string CRegKeyList::Exists(const std::string& Name) const {
    for (const auto& item : items_) {
        if (win::Registry::SameName(item, Name)) return "True";
    }
    return "False";
}

bool CRegKeyList::Refresh() {
    items_.clear();
    if (!regwrap::Connect(targetMachine_, "CRegKeyList::Refresh()", lastErrorMessage_)) return false;
    std::vector<std::string> names;
    if (win::Registry::EnumKeys(key_, subKey_, names) != win::RegOk) return false;
    for (auto& name : names) {
        if (filter_.empty() || MatchesFilter(name, filter_)) items_.push_back(std::move(name));
    }
    return true;
}

}  // namespace tavo

/*
 * Implements the VB string functions on UTF-8 text, counting positions in characters rather than
 * bytes. Functions that cut by position look up the byte offset of each character and slice the
 * original bytes. Those that search, compare or change case decode to one char32_t per character,
 * work by index there and encode any text they return. Like turns its pattern into tokens first
 * and then matches them against the decoded text. No state is kept between calls, and arguments
 * out of range raise a RuntimeError.
 */
#include "vb/Strings.h"

#include <algorithm>

#include "vb/RuntimeError.h"
#include "vb/Utf8.h"

namespace tavo::vb {

namespace {

[[noreturn]] void InvalidCall() {
    throw RuntimeError(ErrInvalidProcedureCall, "Invalid procedure call or argument");
}

/// Byte offsets where each character starts, followed by the text's size. A
/// byte that starts no valid UTF-8 sequence counts as one character.
std::vector<std::size_t> CharStarts(const std::string& s) {
    // For "aé" the offsets are 0, 1 and 3. The last entry is the size, so the character count is
    // starts.size() - 1 and every character's end can be read from the entry after it, even in an
    // empty text.
    std::vector<std::size_t> starts;
    std::size_t i = 0;
    while (i < s.size()) {
        starts.push_back(i);
        char32_t cp = 0;
        DecodeUtf8(s, i, cp);
    }
    starts.push_back(s.size());
    return starts;
}

std::u32string Decode(const std::string& s) {
    std::u32string out;
    std::size_t i = 0;
    while (i < s.size()) {
        char32_t cp = 0;
        std::size_t at = i;
        // DecodeUtf8 fails only on a first byte of 0x80 or more, so a lone byte lands in 0xDC80 to
        // 0xDCFF. It also rejects encoded surrogates, so these values can't collide with a real
        // character, and Encode can tell them apart: 0xE9 becomes 0xDCE9 and then 0xE9 again.
        if (!DecodeUtf8(s, i, cp)) cp = 0xDC00 + static_cast<unsigned char>(s[at]);
        out += cp;
    }
    return out;
}

std::string Encode(const std::u32string& s) {
    std::string out;
    for (char32_t cp : s) {
        // A lone byte kept from a broken sequence goes back as it was.
        if (cp >= 0xDC80 && cp <= 0xDCFF)
            out += static_cast<char>(cp - 0xDC00);
        else
            AppendUtf8(out, cp);
    }
    return out;
}

char32_t ToUpper(char32_t c) {
    if (c >= 'a' && c <= 'z') return c - 32;
    // 0xF7 is the division sign, which has no upper case; subtracting 32 would turn it into the
    // multiplication sign 0xD7. 0xFF is outside the range because its capital is 0x178, not 0xDF.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    switch (c) {
        case 0xFF:
            return 0x178;
        case 0x161:
            return 0x160;
        case 0x153:
            return 0x152;
        case 0x17E:
            return 0x17D;
        default:
            return c;
    }
}

char32_t ToLower(char32_t c) {
    if (c >= 'A' && c <= 'Z') return c + 32;
    // The mirror of ToUpper: 0xD7, the multiplication sign, is left alone, and 0xDF is a small
    // letter already.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    switch (c) {
        case 0x178:
            return 0xFF;
        case 0x160:
            return 0x161;
        case 0x152:
            return 0x153;
        case 0x17D:
            return 0x17E;
        default:
            return c;
    }
}

// Lower-cases one character to exactly one character, so an index found in folded text is also
// valid in the unfolded text. Replace and Split depend on this.
std::u32string Fold(std::u32string s, CompareMethod compare) {
    if (compare == CompareMethod::Text)
        for (char32_t& c : s) c = ToLower(c);
    return s;
}

/// Characters [from, to) of `s` by character index.
std::string Slice(const std::string& s, const std::vector<std::size_t>& starts, std::size_t from,
                  std::size_t to) {
    const std::size_t count = starts.size() - 1;
    // Both ends are clamped, and `to` is never below `from`, so callers may pass positions past
    // the end and the subtraction can't wrap around.
    from = std::min(from, count);
    to = std::min(std::max(to, from), count);
    return s.substr(starts[from], starts[to] - starts[from]);
}

}  // namespace

std::string LTrim(const std::string& s) {
    std::size_t i = s.find_first_not_of(' ');
    // npos means the text is empty or holds nothing but spaces.
    return i == std::string::npos ? std::string() : s.substr(i);
}

std::string RTrim(const std::string& s) {
    std::size_t i = s.find_last_not_of(' ');
    return i == std::string::npos ? std::string() : s.substr(0, i + 1);
}

std::string Trim(const std::string& s) {
    return LTrim(RTrim(s));
}

std::string UCase(const std::string& s) {
    std::u32string u = Decode(s);
    for (char32_t& c : u) c = ToUpper(c);
    return Encode(u);
}

std::string LCase(const std::string& s) {
    std::u32string u = Decode(s);
    for (char32_t& c : u) c = ToLower(c);
    return Encode(u);
}

long Len(const std::string& s) {
    return static_cast<long>(CharStarts(s).size() - 1);
}

std::string Left(const std::string& s, long n) {
    if (n < 0) InvalidCall();
    return Slice(s, CharStarts(s), 0, static_cast<std::size_t>(n));
}

std::string Right(const std::string& s, long n) {
    if (n < 0) InvalidCall();
    const auto starts = CharStarts(s);
    const std::size_t count = starts.size() - 1;
    // Limiting `take` to the count first keeps count - take from wrapping below zero: for "abc"
    // and n = 5 it is 3, which gives the whole text.
    const std::size_t take = std::min(count, static_cast<std::size_t>(n));
    return Slice(s, starts, count - take, count);
}

std::string Mid(const std::string& s, long start, long length) {
    if (start < 1) InvalidCall();
    const auto starts = CharStarts(s);
    const auto from = static_cast<std::size_t>(start - 1);
    // A negative length sets an end just past the last character, which Slice cuts back.
    // Otherwise, Mid("hello", 2, 3) takes the characters [1, 4), "ell".
    const std::size_t to = length < 0 ? starts.size() : from + static_cast<std::size_t>(length);
    return Slice(s, starts, from, to);
}

long InStr(long start, const std::string& s, const std::string& find, CompareMethod compare) {
    if (start < 1) InvalidCall();
    const std::u32string hay = Fold(Decode(s), compare), needle = Fold(Decode(find), compare);
    // An empty needle may also sit just behind the last character: in "abc", start 4 gives 4 and
    // start 5 gives 0. A real needle needs a start inside the text.
    if (static_cast<std::size_t>(start) > hay.size() + (needle.empty() ? 1 : 0)) return 0;
    if (needle.empty()) return start;
    const std::size_t at = hay.find(needle, static_cast<std::size_t>(start - 1));
    return at == std::u32string::npos ? 0 : static_cast<long>(at) + 1;
}

long InStr(const std::string& s, const std::string& find, CompareMethod compare) {
    return InStr(1, s, find, compare);
}

long InStrRev(const std::string& s, const std::string& find, long start, CompareMethod compare) {
    if (start == 0 || start < -1) InvalidCall();
    const std::u32string hay = Fold(Decode(s), compare), needle = Fold(Decode(find), compare);
    // `end` is the number of leading characters the match may use, so the 1-based start serves
    // unchanged as an exclusive end.
    const std::size_t end = start == -1 ? hay.size() : static_cast<std::size_t>(start);
    if (end > hay.size()) return 0;
    if (needle.empty()) return static_cast<long>(end);
    if (needle.size() > end) return 0;
    // The search begins at the last index where the needle still fits before `end`; the size test
    // above keeps this from going negative. For "abcabc", "bc" and start 5 it begins at index 3,
    // finds index 1 and returns 2.
    const std::size_t at = hay.rfind(needle, end - needle.size());
    return at == std::u32string::npos ? 0 : static_cast<long>(at) + 1;
}

std::string Replace(const std::string& s, const std::string& find, const std::string& with,
                    long start, long count, CompareMethod compare) {
    if (start < 1 || count < -1) InvalidCall();
    const std::u32string all = Decode(s);
    if (static_cast<std::size_t>(start) > all.size()) return "";
    const std::u32string text = all.substr(static_cast<std::size_t>(start - 1));
    const std::u32string needle = Decode(find), replacement = Decode(with);
    if (needle.empty() || count == 0) return Encode(text);
    // The search runs on folded copies, while the output is taken from `text`, so the parts that
    // aren't replaced keep their case.
    const std::u32string folded = Fold(text, compare), foldedNeedle = Fold(needle, compare);
    std::u32string out;
    std::size_t pos = 0;
    long done = 0;
    while (count == -1 || done < count) {
        const std::size_t at = folded.find(foldedNeedle, pos);
        if (at == std::u32string::npos) break;
        out += text.substr(pos, at - pos);
        out += replacement;
        // Continuing behind the match in the source means that inserted text is never searched
        // again: replacing "aa" by "a" in "aaa" gives "aa".
        pos = at + needle.size();
        ++done;
    }
    out += text.substr(pos);
    return Encode(out);
}

std::vector<std::string> Split(const std::string& s, const std::string& delimiter, long limit,
                               CompareMethod compare) {
    if (limit < -1) InvalidCall();
    std::vector<std::string> parts;
    if (s.empty() || limit == 0) return parts;
    if (delimiter.empty()) return {s};
    const std::u32string text = Decode(s), delim = Decode(delimiter);
    const std::u32string folded = Fold(text, compare), foldedDelim = Fold(delim, compare);
    std::size_t pos = 0;
    // With a limit, at most limit - 1 parts are cut off here, and the rest becomes the last part
    // with its delimiters intact: "a,b,c" with limit 2 gives "a" and "b,c".
    while (limit == -1 || static_cast<long>(parts.size()) < limit - 1) {
        const std::size_t at = folded.find(foldedDelim, pos);
        if (at == std::u32string::npos) break;
        parts.push_back(Encode(text.substr(pos, at - pos)));
        pos = at + delim.size();
    }
    // Runs even when nothing is left, so "a," gives "a" and an empty part.
    parts.push_back(Encode(text.substr(pos)));
    return parts;
}

std::string Join(const std::vector<std::string>& parts, const std::string& delimiter) {
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) out += delimiter;
        out += parts[i];
    }
    return out;
}

int StrComp(const std::string& a, const std::string& b, CompareMethod compare) {
    // The order is that of code point values, not of a language: in Binary "Z" comes before "a",
    // and in Text "é" comes after "z".
    const std::u32string fa = Fold(Decode(a), compare), fb = Fold(Decode(b), compare);
    const int c = fa.compare(fb);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string Space(long n) {
    if (n < 0) InvalidCall();
    return std::string(static_cast<std::size_t>(n), ' ');
}

std::string String(long n, const std::string& ch) {
    if (n < 0 || ch.empty()) InvalidCall();
    // Takes a whole character, which may be several bytes, so the repeated text stays well formed
    // when `ch` is.
    const std::string first = Left(ch, 1);
    std::string out;
    out.reserve(first.size() * static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) out += first;
    return out;
}

std::string String(long n, char ch) {
    return String(n, std::string(1, ch));
}

namespace {

// One element of a parsed Like pattern. `ch` counts only for Literal, `negate` and `ranges` only
// for List; a single listed character is stored as a range with equal ends.
struct LikeToken {
    enum Kind { Literal, AnyChar, Digit, List, AnyRun } kind = Literal;
    char32_t ch = 0;
    bool negate = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;

    bool Matches(char32_t c) const {
        switch (kind) {
            case Literal:
                return c == ch;
            case AnyChar:
                return true;
            case Digit:
                return c >= '0' && c <= '9';
            case List: {
                bool in = false;
                for (const auto& [lo, hi] : ranges) in = in || (c >= lo && c <= hi);
                // A negated list without ranges, "[!]", therefore accepts any one character.
                return in != negate;
            }
            case AnyRun:
                // Like handles a run itself before it calls Matches, because a run doesn't take
                // exactly one character.
                return false;
        }
        return false;
    }
};

[[noreturn]] void BadPattern() {
    throw RuntimeError(ErrInvalidPatternString, "Invalid pattern string");
}

std::vector<LikeToken> ParsePattern(const std::u32string& p) {
    std::vector<LikeToken> tokens;
    for (std::size_t i = 0; i < p.size(); ++i) {
        LikeToken t;
        if (p[i] == '?') {
            t.kind = LikeToken::AnyChar;
        } else if (p[i] == '*') {
            t.kind = LikeToken::AnyRun;
        } else if (p[i] == '#') {
            t.kind = LikeToken::Digit;
        } else if (p[i] == '[') {
            // The first "]" closes the list, so a list can't contain one. Wildcards between the
            // brackets are plain characters: "[*]" matches a star.
            const std::size_t close = p.find(']', i + 1);
            if (close == std::u32string::npos) BadPattern();
            std::size_t j = i + 1;
            t.kind = LikeToken::List;
            if (j < close && p[j] == '!') {
                t.negate = true;
                ++j;
            }
            for (; j < close; ++j) {
                // A hyphen makes a range only with a character on both sides inside the list;
                // "[a-]" lists "a" and the hyphen. A range in falling order, such as "[z-a]",
                // raises 93.
                if (j + 2 < close && p[j + 1] == '-') {
                    if (p[j + 2] < p[j]) BadPattern();
                    t.ranges.emplace_back(p[j], p[j + 2]);
                    j += 2;
                } else {
                    t.ranges.emplace_back(p[j], p[j]);
                }
            }
            // The loop's own increment then steps over the "]".
            i = close;
            // "[]" matches the empty text: it adds no token.
            if (t.ranges.empty() && !t.negate) continue;
        } else {
            t.ch = p[i];
        }
        tokens.push_back(std::move(t));
    }
    return tokens;
}

}  // namespace

bool Like(const std::string& text, const std::string& pattern) {
    const std::u32string s = Decode(text);
    const std::vector<LikeToken> tokens = ParsePattern(Decode(pattern));
    // Every token but "*" takes exactly one character, so going back to the last
    // "*" and letting it take one more character finds any match there is.
    std::size_t si = 0, ti = 0;
    // `starToken` is the last star passed, npos before the first; `starText` is the index of the
    // first character that star has not taken.
    std::size_t starToken = std::string::npos, starText = 0;
    while (si < s.size()) {
        if (ti < tokens.size() && tokens[ti].kind == LikeToken::AnyRun) {
            starToken = ti++;
            starText = si;
        } else if (ti < tokens.size() && tokens[ti].Matches(s[si])) {
            ++ti;
            ++si;
        } else if (starToken != std::string::npos) {
            // For "abcbd" and "*bd", the "b" at index 1 matches but "c" fails against "d". The
            // star then takes one more character and matching resumes at index 2, until "bd" fits
            // at index 3.
            ti = starToken + 1;
            si = ++starText;
        } else {
            return false;
        }
    }
    while (ti < tokens.size() && tokens[ti].kind == LikeToken::AnyRun) ++ti;
    // The text is used up, and any token still left would need a character, so only a fully used
    // pattern matches.
    return ti == tokens.size();
}

}  // namespace tavo::vb

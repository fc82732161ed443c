/*
 * Looks up one value in the text of an initialization file by scanning it from the top for each
 * request; nothing is cached. ReadValue loads the bytes and hands them to ReadValueFromBytes,
 * which converts them to UTF-8, lets Find locate the raw text after the "=" and lets ValueOf clean
 * it. Find returns a view into the converted text, so that text must live until ValueOf has made
 * its copy.
 */
#include "MIniFile.h"

#include <fstream>
#include <iterator>
#include <optional>

#include "vb/Cp1252.h"
#include "vb/Strings.h"

namespace tavo::MIniFile {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// A carriage return is dropped only at the end: Find splits at line feeds, so lines ending in CR
// LF still carry one.
std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

bool SameName(std::string_view a, std::string_view b) {
    return vb::StrComp(std::string(a), std::string(b), vb::CompareMethod::Text) == 0;
}

/// The first `count` characters of a UTF-8 text.
std::string FirstCharacters(const std::string& utf8, std::size_t count) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a character and are not counted, so the cut never
        // splits one. With a count of 2, "aéb" (four bytes) stops at "b" and returns the three
        // bytes of "aé".
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80) continue;
        if (chars++ == count) return utf8.substr(0, i);
    }
    return utf8;
}

/// The value of a "key=value" line after the "=", by the rules above (UTF-8).
std::string ValueOf(std::string_view raw, std::size_t bufferLength) {
    raw = TrimBlanks(raw);
    // The size test leaves a lone quote character as the value, since it cannot be both the
    // opening and the closing one.
    if (raw.size() >= 2 && (raw.front() == '"' || raw.front() == '\'') && raw.back() == raw.front())
        raw = raw.substr(1, raw.size() - 2);
    const std::size_t nul = raw.find('\0');
    if (nul != std::string_view::npos) raw = raw.substr(0, nul);
    // One place is reserved as for a terminating NUL; the test for 0 prevents the unsigned
    // subtraction from wrapping round. With a length of 4, "ab cd" is cut to "ab " and the trim
    // below makes it "ab".
    const std::string cut =
        FirstCharacters(std::string(raw), bufferLength > 0 ? bufferLength - 1 : 0);
    return std::string(TrimBlanks(cut));
}

/// The raw value of `key` in the first section named `section`.
std::optional<std::string_view> Find(std::string_view text, const std::string& section,
                                     const std::string& key) {
    bool inSection = false;
    bool sectionSeen = false;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = end == std::string_view::npos ? text : text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        line = TrimBlanks(line);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            const std::size_t close = line.find(']');
            // For "[abc]" the bracket is at 4, so three characters from position 1 are taken.
            // Without a closing bracket the rest of the line is the name.
            const std::string_view name = TrimBlanks(line.substr(
                1, close == std::string_view::npos ? std::string_view::npos : close - 1));
            // Only the first section of a name counts.
            if (inSection) return std::nullopt;
            inSection = !sectionSeen && SameName(name, section);
            sectionSeen = sectionSeen || inSection;
            continue;
        }
        if (!inSection) continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        if (SameName(TrimBlanks(line.substr(0, equals)), key)) return line.substr(equals + 1);
    }
    return std::nullopt;
}

}  // namespace

std::string ReadValueFromBytes(std::string_view bytes, const std::string& section,
                               const std::string& key, std::size_t bufferLength,
                               const std::string& defaultValue) {
    const std::string text = vb::FileTextToUtf8(bytes);
    const std::optional<std::string_view> raw = Find(text, section, key);
    // The default stands for a missing key only; a line "key=" is found and gives an empty value.
    if (!raw) return defaultValue;
    return ValueOf(*raw, bufferLength);
}

std::string ReadValue(const std::string& fileName, const std::string& section,
                      const std::string& key, std::size_t bufferLength,
                      const std::string& defaultValue) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in) return defaultValue;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ReadValueFromBytes(bytes, section, key, bufferLength, defaultValue);
}

}  // namespace tavo::MIniFile

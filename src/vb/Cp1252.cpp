/*
 * Converts text between Windows-1252 and UTF-8 and decides which of the two the bytes of a file
 * are in. Both directions share one table for 0x80 to 0x9F; other bytes keep their number as code
 * point. Reading goes from the strongest sign to the weakest: the byte-order mark, then a declared
 * encoding where the caller asks for it, then whether the bytes decode as UTF-8, and Windows-1252
 * at the end. Writing runs the same UTF-8 test on its own output to see whether the mark is
 * needed.
 */
#include "vb/Cp1252.h"

#include <cstdint>
#include <cstdio>
#include <utility>

#include "vb/Utf8.h"

namespace tavo::vb {

namespace {

// Code points of the bytes 0x80..0x9F; the five undefined bytes keep their C1 value.
constexpr char32_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

}  // namespace

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out += c;
        else if (b < 0xA0)
            AppendUtf8(out, kHigh[b - 0x80]);
        else
            AppendUtf8(out, b);
    }
    return out;
}

namespace {

/// The Windows-1252 byte of a code point; -1 when it has none.
int Cp1252Byte(char32_t cp) {
    // Outside 0x80 to 0x9F byte and code point are the same number. The euro sign, 0x20AC, is
    // entry 0 of the table and gives 0x80, while U+0080 is not in the table and gives -1.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int k = 0; k < 32; ++k)
        if (kHigh[k] == cp) return 0x80 + k;
    return -1;
}

}  // namespace

std::string Utf8ToCp1252(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t i = 0;
    // The loop has no step of its own and relies on DecodeUtf8 to move i forward, after a broken
    // sequence too.
    while (i < utf8.size()) {
        char32_t cp = 0;
        const int byte = DecodeUtf8(utf8, i, cp) ? Cp1252Byte(cp) : -1;
        out += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return out;
}

bool TryUtf8ToCp1252(std::string_view utf8, std::string& out, char32_t& bad) {
    std::string bytes;
    bytes.reserve(utf8.size());
    std::size_t i = 0;
    while (i < utf8.size()) {
        char32_t cp = 0;
        if (!DecodeUtf8(utf8, i, cp)) {
            bad = kNotUtf8;
            return false;
        }
        const int byte = Cp1252Byte(cp);
        if (byte < 0) {
            bad = cp;
            return false;
        }
        bytes += static_cast<char>(byte);
    }
    // The result is handed over only after the last character has passed, which keeps out
    // unchanged on both early returns.
    out = std::move(bytes);
    return true;
}

std::string NotInCp1252Text(char32_t bad) {
    if (bad == kNotUtf8)
        return "a byte sequence that is not UTF-8 cannot be written in Windows-1252";
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(bad));
    std::string glyph;
    if (bad >= 0x20 && !(bad >= 0x7F && bad <= 0x9F)) {
        AppendUtf8(glyph, bad);
        glyph = "'" + glyph + "' ";
    }
    return "the character " + glyph + "(" + code + ") cannot be written in Windows-1252";
}

bool IsAscii(std::string_view bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

bool IsUnmarkedUtf8(std::string_view bytes) {
    bool beyondAscii = false;
    std::size_t i = 0;
    char32_t cp = 0;
    while (i < bytes.size()) {
        if (!DecodeUtf8(bytes, i, cp)) return false;
        beyondAscii = beyondAscii || cp >= 0x80;
    }
    return beyondAscii;
}

std::string FileTextToUtf8(std::string_view bytes) {
    if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark)
        return std::string(bytes.substr(kUtf8Mark.size()));
    if (IsUnmarkedUtf8(bytes)) return std::string(bytes);
    return Cp1252ToUtf8(bytes);
}

std::string FileBytesOf(std::string_view utf8) {
    std::string bytes;
    char32_t bad = 0;
    // The text U+00C3 U+00A9 becomes the bytes C3 A9, which a reader would take for the single
    // character U+00E9. The second test catches this, and the text is written as UTF-8 behind the
    // mark instead.
    if (TryUtf8ToCp1252(utf8, bytes, bad) && !IsUnmarkedUtf8(bytes)) return bytes;
    return std::string(kUtf8Mark) + std::string(utf8);
}

namespace {

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

/// Where `word` (lower case) begins in `text` at or after `from`, letter case
/// aside; npos when nowhere.
std::size_t FindCaseless(std::string_view text, std::string_view word, std::size_t from = 0) {
    // The bound is written as a sum because text.size() - word.size() would wrap around for a text
    // shorter than the word.
    for (std::size_t at = from; at + word.size() <= text.size(); ++at) {
        std::size_t i = 0;
        while (i < word.size() && Lower(text[at + i]) == word[i]) ++i;
        if (i == word.size()) return at;
    }
    return std::string_view::npos;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

/// The value after `key` in `text` ("key = 'value'" or "key=value"), lower
/// case; "" when the key or its "=" is missing.
std::string ValueAfter(std::string_view text, std::string_view key) {
    // Only the first place where the key occurs is looked at. In charset="UTF-8" the key is
    // followed by the equals sign, the opening quote is skipped, and utf-8 is collected up to the
    // closing quote.
    std::size_t at = FindCaseless(text, key);
    if (at == std::string_view::npos) return {};
    at += key.size();
    while (at < text.size() && IsBlank(text[at])) ++at;
    if (at == text.size() || text[at] != '=') return {};
    ++at;
    while (at < text.size() && IsBlank(text[at])) ++at;
    if (at < text.size() && (text[at] == '"' || text[at] == '\'')) ++at;
    std::string value;
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (IsBlank(c) || c == '"' || c == '\'' || c == ';' || c == '>' || c == '/' || c == '?' ||
            c == '%')
            break;
        value += Lower(c);
    }
    return value;
}

DeclaredEncoding EncodingNamed(const std::string& name) {
    // Names are compared exactly, which works because ValueAfter has already lowered them. An
    // empty name lets the caller look further, while an unknown one becomes Other and ends the
    // search.
    if (name.empty()) return DeclaredEncoding::None;
    for (const char* utf8 : {"utf-8", "utf8", "unicode-1-1-utf-8", "65001"})
        if (name == utf8) return DeclaredEncoding::Utf8;
    for (const char* cp1252 :
         {"windows-1252", "cp1252", "x-cp1252", "iso-8859-1", "iso8859-1", "iso_8859-1", "latin1",
          "l1", "cp819", "ibm819", "iso-ir-100", "csisolatin1", "us-ascii", "ascii",
          "ansi_x3.4-1968", "1252", "28591", "20127"})
        if (name == cp1252) return DeclaredEncoding::Windows1252;
    return DeclaredEncoding::Other;
}

}  // namespace

DeclaredEncoding DeclaredEncodingOf(std::string_view bytes) {
    // An XML declaration stands at the very start.
    std::size_t start = 0;
    while (start < bytes.size() && IsBlank(bytes[start])) ++start;
    if (FindCaseless(bytes.substr(start, 5), "<?xml") == 0) {
        // Without an end mark, end is npos and end - start is still at least the number of bytes
        // left, so substr takes the rest. The two searches below rely on the same.
        const std::size_t end = bytes.find("?>", start);
        const DeclaredEncoding xml =
            EncodingNamed(ValueAfter(bytes.substr(start, end - start), "encoding"));
        if (xml != DeclaredEncoding::None) return xml;
    }
    // A directive without a code page gives None, and the search goes on behind its first three
    // characters, so a later directive can still decide.
    for (std::size_t at = 0; (at = bytes.find("<%@", at)) != std::string_view::npos; at += 3) {
        const std::size_t end = bytes.find("%>", at);
        const DeclaredEncoding asp =
            EncodingNamed(ValueAfter(bytes.substr(at, end - at), "codepage"));
        if (asp != DeclaredEncoding::None) return asp;
    }
    for (std::size_t at = 0; (at = FindCaseless(bytes, "<meta", at)) != std::string_view::npos;
         at += 5) {
        const std::size_t end = bytes.find('>', at);
        const DeclaredEncoding meta =
            EncodingNamed(ValueAfter(bytes.substr(at, end - at), "charset"));
        if (meta != DeclaredEncoding::None) return meta;
    }
    return DeclaredEncoding::None;
}

std::string DeclaredFileTextToUtf8(std::string_view bytes) {
    if (bytes.substr(0, kUtf8Mark.size()) == kUtf8Mark)
        return std::string(bytes.substr(kUtf8Mark.size()));
    switch (DeclaredEncodingOf(bytes)) {
        case DeclaredEncoding::Windows1252:
            return Cp1252ToUtf8(bytes);
        case DeclaredEncoding::Utf8:
            // The claim is checked against the bytes. If they do not decode, the fallback below
            // finds the same and reads them as Windows-1252.
            if (IsUtf8(bytes)) return std::string(bytes);
            break;
        case DeclaredEncoding::None:
        case DeclaredEncoding::Other:
            break;
    }
    return FileTextToUtf8(bytes);
}

bool IsUtf8(std::string_view bytes) {
    std::size_t i = 0;
    char32_t cp = 0;
    while (i < bytes.size())
        if (!DecodeUtf8(bytes, i, cp)) return false;
    return true;
}

std::size_t Utf8Length(std::string_view utf8) {
    std::size_t n = 0;
    // Continuation bytes have the form 10xxxxxx and are skipped, so C3 A9 counts once, for C3.
    for (char c : utf8)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace tavo::vb

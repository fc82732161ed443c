/*
 * Checks the conversion between Windows-1252 bytes and UTF-8 text, first for single strings and
 * then for whole files. The byte-level tests fix a mapping that loses nothing for any of the 256
 * bytes, with a lenient form that writes question marks and a strict one that reports the first
 * character it cannot write. The file tests build on this: reading weighs the mark, a declared
 * encoding and the look of the bytes, and writing must choose bytes that reading turns back into
 * the same text.
 */
#include "vb/Cp1252.h"

#include <string>

#include <gtest/gtest.h>

namespace tavo::vb {
namespace {

TEST(Cp1252, DecodesTheWindowsCharactersOfTheC1Range) {
    EXPECT_EQ(Cp1252ToUtf8("\x80"), "\u20AC");
    EXPECT_EQ(Cp1252ToUtf8("\x93quoted\x94"), "\u201Cquoted\u201D");
    EXPECT_EQ(Cp1252ToUtf8("\x9F"), "\u0178");
    // The literal is split because a hex escape takes every hex digit that follows it, so an "e"
    // directly after \xDF would become part of the escape.
    EXPECT_EQ(Cp1252ToUtf8("Gr\xFC\xDF"
                           "e"),
              "Grüße");
}

TEST(Cp1252, KeepsUndefinedBytesAsTheirC1Controls) {
    // Byte 81 has no character in Windows-1252. Mapping it to the control of the same number, in
    // both directions, is what lets all 256 bytes survive a round trip.
    EXPECT_EQ(Cp1252ToUtf8("\x81"), "\u0081");
    EXPECT_EQ(Utf8ToCp1252("\u0081"), "\x81");
}

TEST(Cp1252, EveryByteSurvivesTheRoundTrip) {
    // The string starts with a zero byte, so the conversions must go by the length of the text and
    // not stop at a terminator.
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(Cp1252, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    EXPECT_EQ(Utf8ToCp1252("a\u6F22b"), "a?b");
    EXPECT_EQ(Utf8ToCp1252("\U0001F600"), "?");
    // Malformed input gives a question mark and no error. The lone lead byte C3 gives one, and the
    // overlong pair C0 AF gives one for each of its two bytes.
    EXPECT_EQ(Utf8ToCp1252("x\xC3"), "x?");     // cut sequence
    EXPECT_EQ(Utf8ToCp1252("\xC0\xAF"), "??");  // overlong form
    EXPECT_EQ(Utf8ToCp1252("\u20AC 5"), "\x80 5");
}

TEST(Cp1252, TheStrictFormRefusesWhatTheCodePageCannotHold) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    std::string out;
    char32_t bad = 0;
    ASSERT_TRUE(TryUtf8ToCp1252(Cp1252ToUtf8(all), out, bad));
    EXPECT_EQ(out, all);

    struct Case {
        std::string text;
        char32_t bad;
        std::string message;
    };
    for (const Case& c : {
             Case{"a\u6F22b", 0x6F22,
                  "the character '\u6F22' (U+6F22) cannot be written in Windows-1252"},
             Case{"\u20AC \U0001F600", 0x1F600,
                  "the character '\U0001F600' (U+1F600) cannot be written in Windows-1252"},
             Case{"\u0101", 0x101,
                  "the character '\u0101' (U+0101) cannot be written in Windows-1252"},
             Case{"x\xC3", kNotUtf8,
                  "a byte sequence that is not UTF-8 cannot be written in Windows-1252"},
         }) {
        // Both outputs get known values first: a refused text must leave out untouched, even when
        // some characters before the bad one could be converted, and must set bad to the code
        // point or to kNotUtf8.
        out = "unchanged";
        bad = 0;
        EXPECT_FALSE(TryUtf8ToCp1252(c.text, out, bad)) << c.text;
        EXPECT_EQ(out, "unchanged");
        EXPECT_EQ(bad, c.bad) << c.text;
        EXPECT_EQ(NotInCp1252Text(bad), c.message);
    }
    EXPECT_EQ(NotInCp1252Text(0x2028),
              "the character '\u2028' (U+2028) cannot be written in Windows-1252");
    // A control character cannot be shown, so the message gives only its number, padded to four
    // hex digits. U+2028 above is still shown between quotes.
    EXPECT_EQ(NotInCp1252Text(0x7F), "the character (U+007F) cannot be written in Windows-1252");
}

TEST(Cp1252, CountsCharactersAndTellsAscii) {
    // Characters are counted, not bytes: the five letters take seven bytes in UTF-8, because ü and
    // ß need two each.
    EXPECT_EQ(Utf8Length("Grüße"), 5u);
    EXPECT_EQ(Utf8Length(""), 0u);
    EXPECT_TRUE(IsAscii("plain text"));
    EXPECT_FALSE(IsAscii("caf\xE9"));
}

TEST(Cp1252, AFileIsUtf8BehindTheMarkOrWhenItsBytesAreUtf8BeyondAscii) {
    struct Case {
        const char* bytes;
        // Expected from IsUnmarkedUtf8, which sees the bytes with any mark still on them. The mark
        // EF BB BF is itself UTF-8 beyond ASCII, so the mark alone gives true, while plain ASCII
        // gives false.
        bool unmarkedUtf8;
        const char* text;
    };
    const Case cases[] = {
        {"\xEF\xBB\xBF"
         "Caf\xC3\xA9 \xE6\x97\xA5",
         true, "Caf\xC3\xA9 \xE6\x97\xA5"},
        // Behind the mark the bytes are taken as they are.
        {"\xEF\xBB\xBF"
         "Caf\xE9",
         false, "Caf\xE9"},
        {"\xEF\xBB\xBF", true, ""},
        {"", false, ""},
        {"plain, ASCII\r\n", false, "plain, ASCII\r\n"},
        // Without the mark: UTF-8 that holds characters beyond ASCII.
        {"Caf\xC3\xA9\r\n", true, "Caf\xC3\xA9\r\n"},
        {"\xE2\x82\xAC 5", true, "\xE2\x82\xAC 5"},
        {"\xF0\x9F\x98\x80", true, "\xF0\x9F\x98\x80"},
        // Otherwise Windows-1252: one byte that is no UTF-8 anywhere decides.
        {"Caf\xE9", false, "Caf\xC3\xA9"},
        {"\xC3\xA9 and caf\xE9", false, "\xC3\x83\xC2\xA9 and caf\xC3\xA9"},
        {"\x93quoted\x94", false, "\xE2\x80\x9Cquoted\xE2\x80\x9D"},
        {"cut \xC3", false, "cut \xC3\x83"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsUnmarkedUtf8(c.bytes), c.unmarkedUtf8) << c.bytes;
        EXPECT_EQ(FileTextToUtf8(c.bytes), c.text) << c.bytes;
    }
}

// The bytes of a file read back as the text they were made of.
TEST(Cp1252, AFileIsWrittenSoThatItReadsBackAsWritten) {
    struct Case {
        std::string text;
        std::string bytes;
    };
    const std::string mark(kUtf8Mark);
    const Case cases[] = {
        {"", ""},
        {"plain\r\n", "plain\r\n"},
        {"Caf\xC3\xA9", "Caf\xE9"},
        // Windows-1252 that would read as UTF-8: "É™" (C9 99), a pasted "Ã©" (C3 A9).
        {"New CAF\xC3\x89\xE2\x84\xA2 menu", mark + "New CAF\xC3\x89\xE2\x84\xA2 menu"},
        {"as \xC3\x83\xC2\xA9", mark + "as \xC3\x83\xC2\xA9"},
        // One character that is no UTF-8 in Windows-1252 keeps the file in it.
        {"as \xC3\x83\xC2\xA9, Caf\xC3\xA9", "as \xC3\xA9, Caf\xE9"},
        // Beyond Windows-1252.
        {"\xC4\x81", mark + "\xC4\x81"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileBytesOf(c.text), c.bytes) << c.text;
        // This is the rule behind the choice of bytes: the mark is added when the text does not
        // fit the code page, or when its Windows-1252 bytes would be taken for UTF-8 on reading.
        EXPECT_EQ(FileTextToUtf8(FileBytesOf(c.text)), c.text) << c.text;
    }
}

TEST(Cp1252, TellsTheEncodingAFileDeclares) {
    using E = DeclaredEncoding;
    struct Case {
        const char* bytes;
        DeclaredEncoding declared;
    };
    // Names are matched without regard to case, with or without quotes. ISO-8859-1 and us-ascii
    // count as Windows-1252, and an encoding that is neither this nor UTF-8 gives Other, not None.
    // An XML declaration that names no encoding leaves the decision to a later meta element.
    const Case cases[] = {
        {"plain text", E::None},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?><a/>", E::Utf8},
        {"\r\n<?XML version='1.0' Encoding = 'Windows-1252' ?><a/>", E::Windows1252},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", E::Windows1252},
        {"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>", E::Other},
        {"<?xml version=\"1.0\"?><meta charset=utf-8>", E::Utf8},
        {"<%@ Language=VBScript CODEPAGE = 1252 %>", E::Windows1252},
        {"<%@ Language=VBScript %>\r\n<%@ CodePage=65001 %>", E::Utf8},
        {"<%@ CodePage=932 %>", E::Other},
        {"<html><head><META charset=\"windows-1252\"></head>", E::Windows1252},
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=us-ascii\">",
         E::Windows1252},
        {"<meta name=\"author\" content=\"x\">\n<meta charset='UTF-8'/>", E::Utf8},
        {"<meta name=\"author\" content=\"x\">", E::None},
        // The code page of the server comes before the page's meta element.
        {"<%@ CodePage=1252 %><meta charset=\"utf-8\">", E::Windows1252},
    };
    for (const Case& c : cases) EXPECT_EQ(DeclaredEncodingOf(c.bytes), c.declared) << c.bytes;

    // A declared Windows-1252 is read so, whatever the bytes look like; a
    // declared UTF-8 that is no UTF-8, and no declaration, as other files.
    EXPECT_EQ(DeclaredFileTextToUtf8("<meta charset=\"windows-1252\">\xC3\xA9"),
              "<meta charset=\"windows-1252\">\xC3\x83\xC2\xA9");
    // The byte E9 at the end is no UTF-8, so the declaration is dropped and the byte is read as
    // Windows-1252, giving é as C3 A9.
    EXPECT_EQ(DeclaredFileTextToUtf8("<meta charset=\"utf-8\">\xE9"),
              "<meta charset=\"utf-8\">\xC3\xA9");
    // The mark outranks the declaration: C3 A9 stays one é although the element names
    // Windows-1252, and the mark does not appear in the text.
    EXPECT_EQ(DeclaredFileTextToUtf8("\xEF\xBB\xBF<meta charset=\"windows-1252\">\xC3\xA9"),
              "<meta charset=\"windows-1252\">\xC3\xA9");
    EXPECT_EQ(DeclaredFileTextToUtf8("<p>\xC3\xA9</p>"), "<p>\xC3\xA9</p>");
}

TEST(Cp1252, TellsWellFormedUtf8) {
    // Empty and plain ASCII text count as well-formed here, whereas IsUnmarkedUtf8 gives false for
    // them.
    for (const char* text : {"", "plain",
                             "Gr\xC3\xBC\xC3\x9F"
                             "e",
                             "\xE6\x97\xA5\xE6\x9C\xAC", "\xF0\x9F\x98\x80"})
        EXPECT_TRUE(IsUtf8(text)) << text;
    // A Windows-1252 byte, a cut sequence, an overlong form, a surrogate.
    for (const char* text : {"caf\xE9", "\xE6\x97", "\xC0\xAF", "\xED\xA0\x80"})
        EXPECT_FALSE(IsUtf8(text)) << text;
}

}  // namespace
}  // namespace tavo::vb

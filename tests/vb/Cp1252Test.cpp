#include "vb/Cp1252.h"

#include <gtest/gtest.h>

namespace tavo::vb {
namespace {

TEST(Cp1252, DecodesTheWindowsCharactersOfTheC1Range) {
    EXPECT_EQ(Cp1252ToUtf8("\x80"), "\u20AC");
    EXPECT_EQ(Cp1252ToUtf8("\x93quoted\x94"), "\u201Cquoted\u201D");
    EXPECT_EQ(Cp1252ToUtf8("\x9F"), "\u0178");
    EXPECT_EQ(Cp1252ToUtf8("Gr\xFC\xDF"
                           "e"),
              "Grüße");
}

TEST(Cp1252, KeepsUndefinedBytesAsTheirC1Controls) {
    EXPECT_EQ(Cp1252ToUtf8("\x81"), "\u0081");
    EXPECT_EQ(Utf8ToCp1252("\u0081"), "\x81");
}

TEST(Cp1252, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
}

TEST(Cp1252, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    EXPECT_EQ(Utf8ToCp1252("a\u6F22b"), "a?b");
    EXPECT_EQ(Utf8ToCp1252("\U0001F600"), "?");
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
        out = "unchanged";
        bad = 0;
        EXPECT_FALSE(TryUtf8ToCp1252(c.text, out, bad)) << c.text;
        EXPECT_EQ(out, "unchanged");
        EXPECT_EQ(bad, c.bad) << c.text;
        EXPECT_EQ(NotInCp1252Text(bad), c.message);
    }
    EXPECT_EQ(NotInCp1252Text(0x2028),
              "the character '\u2028' (U+2028) cannot be written in Windows-1252");
    EXPECT_EQ(NotInCp1252Text(0x7F), "the character (U+007F) cannot be written in Windows-1252");
}

TEST(Cp1252, CountsCharactersAndTellsAscii) {
    EXPECT_EQ(Utf8Length("Grüße"), 5u);
    EXPECT_EQ(Utf8Length(""), 0u);
    EXPECT_TRUE(IsAscii("plain text"));
    EXPECT_FALSE(IsAscii("caf\xE9"));
}

TEST(Cp1252, AFileIsUtf8BehindTheMarkOrWhenItsBytesAreUtf8BeyondAscii) {
    struct Case {
        const char* bytes;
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

TEST(Cp1252, TellsWellFormedUtf8) {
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

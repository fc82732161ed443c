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

TEST(Cp1252, AFileIsUtf8BehindTheMarkOnly) {
    EXPECT_EQ(FileTextToUtf8("\xEF\xBB\xBF"
                             "Caf\xC3\xA9 \xE6\x97\xA5"),
              "Caf\xC3\xA9 \xE6\x97\xA5");
    EXPECT_EQ(FileTextToUtf8("Caf\xE9"), "Caf\xC3\xA9");
    EXPECT_EQ(FileTextToUtf8("\xC3\xA9"), "\xC3\x83\xC2\xA9");
    EXPECT_EQ(FileTextToUtf8("\xEF\xBB\xBF"), "");
    EXPECT_EQ(FileTextToUtf8(""), "");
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

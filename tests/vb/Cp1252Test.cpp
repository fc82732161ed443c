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

TEST(Cp1252, CountsCharactersAndTellsAscii) {
    EXPECT_EQ(Utf8Length("Grüße"), 5u);
    EXPECT_EQ(Utf8Length(""), 0u);
    EXPECT_TRUE(IsAscii("plain text"));
    EXPECT_FALSE(IsAscii("caf\xE9"));
}

}  // namespace
}  // namespace tavo::vb

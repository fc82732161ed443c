/*
 * Checks the VB string functions on UTF-8 text held in std::string. Positions and lengths count
 * characters from 1, although a character may take several bytes, so many expectations use German
 * letters of two bytes. Bad arguments are checked through ErrorNumberOf, which turns a raised
 * RuntimeError into its number. Comparison is binary unless CompareMethod::Text is passed.
 */
#include "vb/Strings.h"

#include <gtest/gtest.h>

#include "RegionalScope.h"

namespace tavo::vb {
namespace {

using test::ErrorNumberOf;

// Tabs are not trimmed, and they also shield the blanks that lie inside them.
TEST(Strings, TrimRemovesSpacesOnly) {
    EXPECT_EQ(Trim("  a b  "), "a b");
    EXPECT_EQ(Trim("\t a \t"), "\t a \t");
    EXPECT_EQ(LTrim("  a  "), "a  ");
    EXPECT_EQ(RTrim("  a  "), "  a");
    EXPECT_EQ(Trim("   "), "");
}

// The signs × and ÷ sit among the accented letters, exactly as far apart as a capital from its
// small letter, so a plain offset would turn one into the other. ÿ and œ have their capitals
// outside that simple offset, and ß has no single capital here and stays.
TEST(Strings, CaseOfAsciiAndLatinLetters) {
    EXPECT_EQ(UCase("straße àéî ÿ œ"), "STRAßE ÀÉÎ Ÿ Œ");
    EXPECT_EQ(LCase("ÀÉÎ Ž ABC ×"), "àéî ž abc ×");
    EXPECT_EQ(UCase("÷"), "÷");
}

// "Grüße" has 5 characters in 7 bytes; cutting 3 bytes would split the ü. Lengths beyond the end
// are shortened and a start past the end gives "", but start 0 or a negative length is error 5.
TEST(Strings, CutsByCharactersNotBytes) {
    EXPECT_EQ(Len("Grüße"), 5);
    EXPECT_EQ(Left("Grüße", 3), "Grü");
    EXPECT_EQ(Right("Grüße", 2), "ße");
    EXPECT_EQ(Mid("Grüße", 3, 2), "üß");
    EXPECT_EQ(Mid("Grüße", 4), "ße");
    EXPECT_EQ(Mid("abc", 5, 2), "");
    EXPECT_EQ(Left("abc", 10), "abc");
    EXPECT_EQ(Right("abc", 10), "abc");
    EXPECT_EQ(ErrorNumberOf([] { Mid("abc", 0); }), 5);
    EXPECT_EQ(ErrorNumberOf([] { Left("abc", -1); }), 5);
}

// The result counts from the start of the text, not from the start position, and 0 means not
// found. An empty search text is found at the start position as long as that is at most one past
// the end: 4 for "abc", but not 5.
TEST(Strings, InStrFindsCharacterPositions) {
    EXPECT_EQ(InStr("Grüße", "ß"), 4);
    EXPECT_EQ(InStr(5, "abcabc", "b"), 5);
    EXPECT_EQ(InStr("abc", "x"), 0);
    EXPECT_EQ(InStr("ABC", "b"), 0);
    EXPECT_EQ(InStr(1, "ABC", "b", CompareMethod::Text), 2);
    EXPECT_EQ(InStr("abc", ""), 1);
    EXPECT_EQ(InStr(4, "abc", ""), 4);
    EXPECT_EQ(InStr(5, "abc", ""), 0);
    EXPECT_EQ(InStr(9, "abc", "a"), 0);
    EXPECT_EQ(ErrorNumberOf([] { InStr(0, "abc", "a"); }), 5);
}

TEST(Strings, InStrRevFindsTheLastMatch) {
    EXPECT_EQ(InStrRev("a.b.c", "."), 4);
    // With start 3 the match must lie within the first three characters, "a.b". A start of -1,
    // used below, means the end of the text.
    EXPECT_EQ(InStrRev("a.b.c", ".", 3), 2);
    EXPECT_EQ(InStrRev("ü.ü", "ü"), 3);
    EXPECT_EQ(InStrRev("abc", "x"), 0);
    EXPECT_EQ(InStrRev("aXa", "x", -1, CompareMethod::Text), 2);
}

TEST(Strings, ReplaceLikeVb) {
    EXPECT_EQ(Replace("a-b-c", "-", "+"), "a+b+c");
    EXPECT_EQ(Replace("a-b-c", "-", "", 1, 1), "ab-c");
    EXPECT_EQ(Replace("aXbxc", "x", "_", 1, -1, CompareMethod::Text), "a_b_c");
    EXPECT_EQ(Replace("aXbxc", "x", "_"), "aXb_c");
    // The text before the start position is dropped, as in VB.
    EXPECT_EQ(Replace("abcabc", "b", "", 3), "cac");
    EXPECT_EQ(Replace("abc", "", "x"), "abc");
    // Replaced text is not searched again; otherwise this call would find new matches forever.
    EXPECT_EQ(Replace("aaa", "a", "aa"), "aaaaaa");
}

// With a limit of 2 the second element keeps the rest unsplit. Empty text gives no elements,
// whereas an empty delimiter gives the whole text as one. Without a delimiter the text is split at
// blanks.
TEST(Strings, SplitAndJoin) {
    EXPECT_EQ(Split("a,b,,c", ","), (std::vector<std::string>{"a", "b", "", "c"}));
    EXPECT_TRUE(Split("", ",").empty());
    EXPECT_EQ(Split("a b"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Split("a,b,c", ",", 2), (std::vector<std::string>{"a", "b,c"}));
    EXPECT_EQ(Split("aXbxc", "x", -1, CompareMethod::Text),
              (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(Split("abc", ""), (std::vector<std::string>{"abc"}));
    EXPECT_EQ(Join({"a", "", "c"}, ";"), "a;;c");
    EXPECT_EQ(Join({}, ";"), "");
}

// In binary order "a" (97) comes after "B" (66); in text order it comes before. The result is
// exactly -1, 0 or 1, and a text that is the beginning of another is the smaller one.
TEST(Strings, StrCompBinaryAndText) {
    EXPECT_EQ(StrComp("a", "B"), 1);
    EXPECT_EQ(StrComp("a", "B", CompareMethod::Text), -1);
    EXPECT_EQ(StrComp("Ärger", "ärger", CompareMethod::Text), 0);
    EXPECT_EQ(StrComp("abc", "abc"), 0);
    EXPECT_EQ(StrComp("ab", "abc"), -1);
}

// Only the first character of the text is repeated, with all its bytes. Empty text has no first
// character, hence error 5.
TEST(Strings, RepeatedCharacters) {
    EXPECT_EQ(Space(3), "   ");
    EXPECT_EQ(String(3, "ab"), "aaa");
    EXPECT_EQ(String(2, "ü"), "üü");
    EXPECT_EQ(String(2, '-'), "--");
    EXPECT_EQ(String(0, "x"), "");
    EXPECT_EQ(ErrorNumberOf([] { String(2, ""); }), 5);
}

struct LikeCase {
    const char* name;
    const char* text;
    const char* pattern;
    bool matches;
};

class StringsLike : public testing::TestWithParam<LikeCase> {};

TEST_P(StringsLike, MatchesCaseSensitively) {
    EXPECT_EQ(Like(GetParam().text, GetParam().pattern), GetParam().matches);
}

// In "*bc" against "abcbc" the first "bc" leaves text over, so the star has to be tried again with
// a longer stretch. In "#*.##" against "12.50" the star takes the 2. Inside brackets "*" is an
// ordinary character, and so is a "-" with nothing on either side.
INSTANTIATE_TEST_SUITE_P(
    Table, StringsLike,
    testing::Values(LikeCase{"QuestionMarkIsOneCharacter", "abc", "a?c", true},
                    LikeCase{"QuestionMarkIsNotZeroCharacters", "ac", "a?c", false},
                    LikeCase{"StarAtEnd", "abc", "a*", true},
                    LikeCase{"StarAtStart", "abc", "*c", true},
                    LikeCase{"StarNeedsBacktracking", "abcbc", "*bc", true},
                    LikeCase{"StarMatchesNothing", "", "*", true},
                    LikeCase{"EmptyTextNeedsACharacter", "", "?", false},
                    LikeCase{"CaseMatters", "abc", "A*", false},
                    LikeCase{"DigitPlace", "a5", "a#", true},
                    LikeCase{"DigitPlaceRejectsLetter", "ab", "a#", false},
                    LikeCase{"Range", "b", "[a-c]", true},
                    LikeCase{"RangeIsCaseSensitive", "B", "[a-c]", false},
                    LikeCase{"NegatedRange", "d", "[!a-c]", true},
                    LikeCase{"NegatedRangeRejects", "b", "[!a-c]", false},
                    LikeCase{"ListOfCharacters", "y", "[xyz]", true},
                    LikeCase{"BracketedWildcardIsLiteral", "a*b", "a[*]b", true},
                    LikeCase{"BracketedWildcardDoesNotMatchOthers", "axb", "a[*]b", false},
                    LikeCase{"DashAloneIsLiteral", "x-y", "x[-]y", true},
                    LikeCase{"MultiByteCharacterIsOne", "ü", "?", true},
                    LikeCase{"NumberShape", "12.50", "#*.##", true},
                    LikeCase{"WholeTextMustMatch", "abcd", "abc", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A bracket left open and a range that runs backwards are errors of the pattern, not a plain
// mismatch.
TEST(Strings, LikeWithBadPatternIsError93) {
    EXPECT_EQ(ErrorNumberOf([] { Like("a", "[a"); }), 93);
    EXPECT_EQ(ErrorNumberOf([] { Like("a", "[z-a]"); }), 93);
}

}  // namespace
}  // namespace tavo::vb

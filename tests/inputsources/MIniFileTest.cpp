/*
 * Checks how MIniFile finds a value in an ini file and decodes it. Each table row is written as
 * raw bytes to a temporary file and read back with a limit of 256 and a marked default; two
 * further tests cover a file that does not exist and bytes passed straight from memory. Expected
 * values are UTF-8 whatever the encoding of the input.
 */
#include <gtest/gtest.h>

#include <string>

#include "MIniFile.h"
#include "testsupport/TempDir.h"

namespace tavo {
namespace {

struct IniCase {
    const char* name;
    // A std::string rather than a char pointer, so that a row can contain a NUL.
    std::string bytes;
    const char* section;
    const char* key;
    std::string expected;
};

class IniValues : public testing::TestWithParam<IniCase> {};

TEST_P(IniValues, ReadFromAFile) {
    const IniCase& c = GetParam();
    test::TempDir dir;
    const std::string file = dir.Write("source.ini", c.bytes).string();
    // The default differs from an empty string, which keeps a key with no value apart from a
    // missing key.
    EXPECT_EQ(MIniFile::ReadValue(file, c.section, c.key, 256, "<default>"), c.expected);
}

const std::string kLong300 = std::string(300, 'x');

// Some rows need a closer look. In DoubleQuotesRemovedOnce the outer quotes go, then the blanks
// they enclosed, and the inner pair stays. In FirstSectionOfANameCounts the later section of the
// same name is not searched, so the default comes back. The length 25 in CutAtNul ends the input
// after the last CR, without its LF. In Windows1252ThatLooksLikeUtf8InOnePlace the lone E9 under
// Path makes the whole file Windows-1252, so C3 A9 under Description becomes two characters.
INSTANTIATE_TEST_SUITE_P(
    Rules, IniValues,
    testing::Values(
        IniCase{"Plain", "[Input Source]\r\nId=ABC\r\n", "Input Source", "Id", "ABC"},
        IniCase{"NamesIgnoreCaseAndBlanks", "[ input SOURCE ]\r\n  iD  =  ABC  \r\n",
                "Input Source", "Id", "ABC"},
        IniCase{"CommentLinesAfterBlanks", "[Input Source]\r\n  ;Id=Hidden\r\nId=Shown\r\n",
                "Input Source", "Id", "Shown"},
        IniCase{"NoInlineComments", "[Input Source]\r\nId=A ; B\r\n", "Input Source", "Id",
                "A ; B"},
        IniCase{"DoubleQuotesRemovedOnce", "[Input Source]\r\nPath=\" \"C:\\x\" \"\r\n",
                "Input Source", "Path", "\"C:\\x\""},
        IniCase{"SingleQuotesRemoved", "[Input Source]\r\nPath='a b'\r\n", "Input Source", "Path",
                "a b"},
        IniCase{"UnmatchedQuoteKept", "[Input Source]\r\nPath=\"a b\r\n", "Input Source", "Path",
                "\"a b"},
        IniCase{"FirstKeyOfANameCounts", "[Input Source]\r\nId=First\r\nID=Second\r\n",
                "Input Source", "Id", "First"},
        IniCase{"FirstSectionOfANameCounts",
                "[Input Source]\r\nPath=p\r\n[Other]\r\nId=X\r\n[INPUT SOURCE]\r\nId=Later\r\n",
                "Input Source", "Id", "<default>"},
        IniCase{"OtherSectionsIgnored", "[Other]\r\nId=X\r\n[Input Source]\r\nId=Y\r\n",
                "Input Source", "Id", "Y"},
        IniCase{"LineWithoutEqualsSkipped", "[Input Source]\r\nId\r\nId=Z\r\n", "Input Source",
                "Id", "Z"},
        IniCase{"ValueAfterTheFirstEquals", "[Input Source]\r\nPath=a=b\r\n", "Input Source",
                "Path", "a=b"},
        IniCase{"CutAtNul", std::string("[Input Source]\r\nId=AB\0CD\r\n", 25), "Input Source",
                "Id", "AB"},
        IniCase{"CutTo255Characters", "[Input Source]\r\nDescription=" + kLong300 + "\r\n",
                "Input Source", "Description", std::string(255, 'x')},
        IniCase{"NoEscapesOrContinuations", "[Input Source]\r\nPath=a\\tb\\\r\n  c=d\r\n",
                "Input Source", "Path", "a\\tb\\"},
        IniCase{"Windows1252", "[Input Source]\r\nDescription=Caf\xE9 \x80\r\n", "Input Source",
                "Description", "Caf\xC3\xA9 \xE2\x82\xAC"},
        IniCase{"Utf8ByteOrderMark", "\xEF\xBB\xBF[Input Source]\r\nDescription=Caf\xC3\xA9\r\n",
                "Input Source", "Description", "Caf\xC3\xA9"},
        IniCase{"Utf8WithoutTheMark", "[Input Source]\r\nDescription=Caf\xC3\xA9 \xE2\x82\xAC\r\n",
                "Input Source", "Description", "Caf\xC3\xA9 \xE2\x82\xAC"},
        IniCase{"Windows1252ThatLooksLikeUtf8InOnePlace",
                "[Input Source]\r\nDescription=\xC3\xA9\r\nPath=caf\xE9\r\n", "Input Source",
                "Description", "\xC3\x83\xC2\xA9"},
        IniCase{"EmptyValue", "[Input Source]\r\nType=\r\n", "Input Source", "Type", ""},
        IniCase{"Missing", "[Input Source]\r\n", "Input Source", "Type", "<default>"}),
    [](const testing::TestParamInfo<IniCase>& info) { return std::string(info.param.name); });

TEST(IniFile, AMissingFileGivesTheDefault) {
    test::TempDir dir;
    EXPECT_EQ(MIniFile::ReadValue((dir / "none.ini").string(), "Input Source", "Id", 256, "d"),
              "d");
}

// Of 300 one-byte characters 255 remain, one less than the limit of 256, and each takes two bytes
// in UTF-8, 510 in all. A cut by output bytes would stop at about half of them.
TEST(IniFile, TheCutCountsCharactersNotBytes) {
    const std::string value(300, '\xE9');  // é in Windows-1252
    std::string expected;
    for (int i = 0; i < 255; ++i) expected += "\xC3\xA9";
    EXPECT_EQ(MIniFile::ReadValueFromBytes("[S]\nK=" + value + "\n", "S", "K", 256, ""), expected);
}

}  // namespace
}  // namespace tavo

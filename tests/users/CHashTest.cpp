#include <gtest/gtest.h>

#include <string>

#include "users/CAuthenticate.h"
#include "users/CHash.h"
#include "vb/RuntimeError.h"

namespace tavo {
namespace {

struct HashCase {
    const char* name;
    std::string text;
    int32_t pjw;
    int32_t sum;
};

class HashTable : public ::testing::TestWithParam<HashCase> {};

TEST_P(HashTable, GivesBothHashes) {
    EXPECT_EQ(CHash::HashPJW(GetParam().text), GetParam().pjw);
    EXPECT_EQ(CHash::HashSimpleAddition(GetParam().text), GetParam().sum);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HashTable,
    ::testing::Values(
        HashCase{"Empty", "", 0, 0}, HashCase{"A", "a", 97, 97}, HashCase{"Abc", "abc", 26499, 294},
        // Folded at the seventh and the eighth character.
        HashCase{"AToG", "abcdefg", 126462887, 700}, HashCase{"AToH", "abcdefgh", 144358056, 804},
        HashCase{"UpperCase", "ABC", 17763, 198},
        // Windows-1252 codes, not Unicode values: é is 233, € is 128.
        HashCase{"EAcute", "\xC3\xA9", 233, 233}, HashCase{"Euro", "\xE2\x82\xAC", 128, 128},
        HashCase{"EuroAfterA", "a\xE2\x82\xAC", 97 * 16 + 128, 225},
        // A character without a Windows-1252 code counts as "?".
        HashCase{"NoCode", "\xE4\xB8\xAD", 63, 63}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CHash, StaysIn28BitsForLongTexts) {
    std::string text;
    for (int i = 0; i < 10000; ++i) text += static_cast<char>('!' + i % 90);
    const int32_t h = CHash::HashPJW(text);
    EXPECT_GE(h, 0);
    EXPECT_LE(h, 268435455);
    EXPECT_EQ(CHash::HashPJW(std::string(10000, '\x7F')) & ~0x0FFFFFFF, 0);
}

TEST(CHash, SimpleAdditionRaisesOverflowPastTheLongRange) {
    // 255 * 8,421,505 = 2,147,483,775 > 2,147,483,647; ÿ is 255 in Windows-1252.
    std::string text;
    text.reserve(2 * 8421505);
    for (int i = 0; i < 8421504; ++i) text += "\xC3\xBF";
    EXPECT_EQ(CHash::HashSimpleAddition(text), 255 * 8421504);
    text += "\xC3\xBF";
    try {
        CHash::HashSimpleAddition(text);
        FAIL() << "no overflow";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.Number, vb::ErrOverflow);
    }
    EXPECT_LE(CHash::HashPJW(text), 268435455);
}

TEST(CAuthenticate, KeepsIdAndPasswordButNoPath) {
    CAuthenticate bag;
    EXPECT_EQ(bag.UserId(), "");
    EXPECT_EQ(bag.UserPassword(), "");
    bag.SetUserId("bob");
    bag.SetUserPassword(" s3cret ");
    EXPECT_EQ(bag.UserId(), "bob");
    EXPECT_EQ(bag.UserPassword(), " s3cret ");
    bag.SetDSPath("LDAP://x");
    EXPECT_EQ(bag.DSPath(), "");
    EXPECT_FALSE(bag.IsValidDSPath(""));
    EXPECT_FALSE(bag.IsValidDSPath("LDAP://x"));
}

}  // namespace
}  // namespace tavo

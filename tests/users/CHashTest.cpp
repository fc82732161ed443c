/*
 * Tests the text hashes, the stored password forms and the holder of a user's id and password.
 * Table cases pin exact values of HashPJW and HashSimpleAddition; the legacy password form is the
 * HashPJW value written in decimal, so a changed hash would also stop old stored passwords from
 * matching. The password tests go from writing a form to recognising its kind and checking
 * passwords against it. Which form StoredForm writes depends on a machine-wide registry value, so
 * a test that sets it must remove it before another test reads it.
 */
#include <gtest/gtest.h>

#include <string>

#include "users/CAuthenticate.h"
#include "users/CHash.h"
#include "vb/RuntimeError.h"
#include "win/Registry.h"

namespace tavo {
namespace {

// `name` becomes part of the gtest case name, so it must be unique in the list and alphanumeric.
struct HashCase {
    const char* name;
    std::string text;
    // Built as h * 16 + code for each character: "abc" gives 97, then 97 * 16 + 98 = 1650, then
    // 1650 * 16 + 99 = 26499. Bits above the 28th are XORed into bits 4 to 7 and cleared: at the
    // "g" of "abcdefg" 0x6789ABC7 becomes 0x0789ABA7 = 126462887.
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
    // The mask keeps what lies above the low 28 bits, so a negative result fails here too.
    EXPECT_EQ(CHash::HashPJW(std::string(10000, '\x7F')) & ~0x0FFFFFFF, 0);
}

TEST(CHash, SimpleAdditionRaisesOverflowPastTheLongRange) {
    // 255 * 8,421,505 = 2,147,483,775 > 2,147,483,647; ÿ is 255 in Windows-1252.
    std::string text;
    // Each ÿ takes two bytes in UTF-8 but counts as one character.
    text.reserve(2 * 8421505);
    for (int i = 0; i < 8421504; ++i) text += "\xC3\xBF";
    // 255 * 8,421,504 = 2,147,483,520 leaves room for 127 more, less than one further ÿ needs.
    EXPECT_EQ(CHash::HashSimpleAddition(text), 255 * 8421504);
    text += "\xC3\xBF";
    try {
        CHash::HashSimpleAddition(text);
        FAIL() << "no overflow";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.Number, vb::ErrOverflow);
    }
    // HashPJW folds as it goes, so the text that overflows the sum raises nothing here.
    EXPECT_LE(CHash::HashPJW(text), 268435455);
}

TEST(CAuthenticate, KeepsIdAndPasswordButNoPath) {
    CAuthenticate bag;
    EXPECT_EQ(bag.UserId(), "");
    EXPECT_EQ(bag.UserPassword(), "");
    bag.SetUserId("bob");
    // The blanks around the password are part of it and must come back untrimmed.
    bag.SetUserPassword(" s3cret ");
    EXPECT_EQ(bag.UserId(), "bob");
    EXPECT_EQ(bag.UserPassword(), " s3cret ");
    bag.SetDSPath("LDAP://x");
    EXPECT_EQ(bag.DSPath(), "");
    EXPECT_FALSE(bag.IsValidDSPath(""));
    EXPECT_FALSE(bag.IsValidDSPath("LDAP://x"));
}

/// Sets the machine setting that keeps the legacy form for its lifetime.
class LegacyFormSetting {
  public:
    explicit LegacyFormSetting(uint32_t value) {
        win::Registry::SetValue(win::Hive::LocalMachine, "SOFTWARE\\TAVO\\Admin",
                                win::RegData::DWord("LegacyPasswordHash", value));
    }
    // Runs however the scope is left, so the value does not leak into the tests that expect the
    // Argon2id form.
    ~LegacyFormSetting() {
        win::Registry::DeleteValue(win::Hive::LocalMachine, "SOFTWARE\\TAVO\\Admin",
                                   "LegacyPasswordHash");
    }
};

TEST(CHash, PasswordsAreStoredSaltedInTheArgon2idForm) {
    // Precondition for the rest: with the setting on, StoredForm would return a decimal number.
    EXPECT_FALSE(CHash::WritesLegacyForm());
    const std::string first = CHash::StoredForm("s3cret");
    const std::string second = CHash::HashPassword("s3cret");
    for (const std::string& stored : {first, second}) {
        // With 0 as its start, rfind can match at index 0 alone, which makes this a prefix test.
        EXPECT_EQ(stored.rfind("$argon2id$v=19$m=32768,t=4,p=1$", 0), 0u) << stored;
        EXPECT_LE(stored.size(), CHash::StoredFormMaxLength);
        EXPECT_FALSE(CHash::IsLegacyForm(stored));
        EXPECT_TRUE(CHash::VerifyPassword("s3cret", stored));
        EXPECT_FALSE(CHash::VerifyPassword("s3cret ", stored));
        EXPECT_FALSE(CHash::VerifyPassword("S3cret", stored));
        EXPECT_FALSE(CHash::VerifyPassword("", stored));
    }
    EXPECT_NE(first, second) << "each hash has a salt of its own";
    // Texts beyond one byte a character, and the empty password.
    EXPECT_TRUE(CHash::VerifyPassword("\u00e4\u20ac", CHash::HashPassword("\u00e4\u20ac")));
    EXPECT_TRUE(CHash::VerifyPassword("", CHash::HashPassword("")));
}

TEST(CHash, TheDummyFormCostsWhatAStoredFormCostsAndNothingMatchesIt) {
    const std::string& dummy = CHash::DummyStoredForm();
    const std::string stored = CHash::HashPassword("s3cret");
    const auto cost = [](const std::string& form) {
        // "$argon2id$v=19$m=…,t=…,p=…$": the text before the salt.
        std::size_t at = 0;
        // Steps from the first "$" to the fourth, the one before the salt. A form with fewer ends
        // at npos, and substr then returns it whole.
        for (int i = 0; i < 3 && at != std::string::npos; ++i) at = form.find('$', at + 1);
        return form.substr(0, at);
    };
    EXPECT_EQ(cost(dummy), cost(stored));
    EXPECT_EQ(cost(dummy), "$argon2id$v=19$m=32768,t=4,p=1");
    EXPECT_EQ(dummy.size(), stored.size());
    EXPECT_FALSE(CHash::IsLegacyForm(dummy));
    for (const std::string password : {"", "s3cret", "AAAA", "-1"}) {
        const uint64_t before = CHash::Argon2idChecks();
        EXPECT_FALSE(CHash::VerifyPassword(password, dummy)) << password;
        CHash::VerifyAgainstDummy(password);
        // One check comes from VerifyPassword and one from VerifyAgainstDummy; a shortcut in
        // either would leave the difference below 2.
        EXPECT_EQ(CHash::Argon2idChecks() - before, 2u) << "both are full checks";
    }
}

struct StoredCase {
    const char* name;
    std::string password;
    std::string stored;
    bool legacy;
    bool matches;
};

class StoredForms : public ::testing::TestWithParam<StoredCase> {};

TEST_P(StoredForms, AreCheckedByTheirKind) {
    EXPECT_EQ(CHash::IsLegacyForm(GetParam().stored), GetParam().legacy);
    EXPECT_EQ(CHash::VerifyPassword(GetParam().password, GetParam().stored), GetParam().matches);
}

// "0" is the HashPJW value of the empty text, so an empty password matches it. "-1" lies outside
// the hash range of 0 to 268435455, so no password gives it; the text "-1" itself hashes to 45 *
// 16 + 49 = 769.
INSTANTIATE_TEST_SUITE_P(
    , StoredForms,
    ::testing::Values(StoredCase{"LegacyMatch", "abc", "26499", true, true},
                      StoredCase{"LegacyOtherPassword", "abd", "26499", true, false},
                      StoredCase{"LegacyEmptyPassword", "", "0", true, true},
                      StoredCase{"NoPasswordSet", "", "-1", true, false},
                      StoredCase{"NoPasswordSetIsNoNumberOfAPassword", "-1", "-1", true, false},
                      StoredCase{"Empty", "", "", false, false},
                      StoredCase{"NotANumber", "abc", "26499x", false, false},
                      StoredCase{"BrokenArgon2id", "abc", "$argon2id$v=19$m=32768", false, false},
                      StoredCase{"OtherScheme", "abc", "$2y$10$abcdefghijklmnopqrstuv", false,
                                 false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CHash, TheMachineSettingKeepsTheLegacyFormForOldPeers) {
    {
        const LegacyFormSetting legacy(1);
        EXPECT_TRUE(CHash::WritesLegacyForm());
        EXPECT_EQ(CHash::StoredForm("abc"), "26499");
    }
    {
        // A stored 0 counts as off, the same as no value at all.
        const LegacyFormSetting off(0);
        EXPECT_FALSE(CHash::WritesLegacyForm());
        EXPECT_EQ(CHash::StoredForm("abc").rfind("$argon2id$", 0), 0u);
    }
    EXPECT_FALSE(CHash::WritesLegacyForm());
}

}  // namespace
}  // namespace tavo

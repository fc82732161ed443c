#include "utilities/CEncrypt.h"

#include <gtest/gtest.h>

#include <cctype>

#include "vb/RuntimeError.h"
#include "win/Registry.h"

namespace tavo {
namespace {

const std::string AdminKey = "SOFTWARE\\TAVO\\Admin";

/// Leaves the machine hive without a "CipherKey" after each test.
class CEncryptTest : public testing::Test {
  protected:
    void TearDown() override {
        win::Registry::DeleteValue(win::Hive::LocalMachine, AdminKey, "CipherKey");
    }
    static void SetHiveKey(const std::string& key) {
        ASSERT_EQ(win::Registry::SetValue(win::Hive::LocalMachine, AdminKey,
                                          win::RegData::String("CipherKey", key)),
                  win::RegOk);
    }
    CEncrypt cipher;
};

TEST_F(CEncryptTest, EmptyAndTooShortTextsGiveEmpty) {
    EXPECT_EQ(cipher.EncryptXOR("", "AB"), "");
    EXPECT_EQ(cipher.DecryptXOR("", "AB"), "");
    EXPECT_EQ(cipher.DecryptXOR("2", "AB"), "");
    EXPECT_EQ(cipher.EncryptXOR(""), "");
}

TEST_F(CEncryptTest, KeyIndexSkipsTheKeysLastByte) {
    // "AB": only "A" is used. "ABC": "A" and "B" alternate.
    EXPECT_EQ(cipher.EncryptXOR("abc", "AB"), "202322");
    EXPECT_EQ(cipher.EncryptXOR("abcd", "ABC"), "20202226");
    // Keys that differ only in their last character encipher alike.
    EXPECT_EQ(cipher.EncryptXOR("Password", "SecretX"), cipher.EncryptXOR("Password", "SecretY"));
}

TEST_F(CEncryptTest, CipherTextIsUpperCaseHexOfTheCodePageBytes) {
    const std::string plain = "P\xc3\xa4ssword 1!";  // "Pässword 1!": 11 characters
    std::string hex = cipher.EncryptXOR(plain, CEncrypt::BuiltInKey());
    // Passwords already stored were written with the built-in key: it must not change.
    EXPECT_EQ(hex, "18B73235432008154D7F71");
    ASSERT_EQ(hex.size(), 22u);
    for (char c : hex) EXPECT_TRUE(std::isdigit(c) || (c >= 'A' && c <= 'F')) << c;
    EXPECT_EQ(cipher.DecryptXOR(hex, CEncrypt::BuiltInKey()), plain);
}

TEST_F(CEncryptTest, RoundTripsTextsLongerThanTheKey) {
    std::string plain;
    for (int i = 0; i < 300; ++i) plain += static_cast<char>('!' + i % 90);
    for (const std::string& key :
         {std::string("AB"), std::string("K3y!"), CEncrypt::BuiltInKey()}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(cipher.DecryptXOR(cipher.EncryptXOR(plain, key), key), plain);
    }
}

TEST_F(CEncryptTest, DecryptAcceptsLowerCaseSkipsStrayCharactersAndIgnoresOddTail) {
    EXPECT_EQ(cipher.DecryptXOR("20202226", "ABC"), "abcd");
    EXPECT_EQ(cipher.DecryptXOR("2a2b", "AB"), cipher.DecryptXOR("2A2B", "AB"));
    // "2G": the stray "G" counts for nothing, so the pair is 0x02.
    EXPECT_EQ(cipher.DecryptXOR("2G", "AB"), std::string(1, static_cast<char>(0x02 ^ 'A')));
    EXPECT_EQ(cipher.DecryptXOR("2023222", "AB"), "abc");
}

TEST_F(CEncryptTest, KeyOfFewerThanTwoCharactersRaises) {
    try {
        cipher.EncryptXOR("text", "K");
        FAIL() << "no error raised";
    } catch (const vb::RuntimeError& e) {
        EXPECT_EQ(e.Number, vb::ErrInvalidProcedureCall);
    }
    EXPECT_THROW(cipher.DecryptXOR("2020", ""), vb::RuntimeError);
}

TEST_F(CEncryptTest, KeyComesFromTheMachineHiveWithTheBuiltInAsDefault) {
    EXPECT_EQ(CEncrypt::CipherKey(), CEncrypt::BuiltInKey());
    EXPECT_EQ(cipher.EncryptXOR("secret"), cipher.EncryptXOR("secret", CEncrypt::BuiltInKey()));

    SetHiveKey("SiteKey42");
    EXPECT_EQ(CEncrypt::CipherKey(), "SiteKey42");
    std::string hex = cipher.EncryptXOR("secret");
    EXPECT_EQ(hex, cipher.EncryptXOR("secret", "SiteKey42"));
    EXPECT_NE(hex, cipher.EncryptXOR("secret", CEncrypt::BuiltInKey()));
    EXPECT_EQ(cipher.DecryptXOR(hex), "secret");

    // A value that cannot be a key leaves the built-in one in use.
    SetHiveKey("K");
    EXPECT_EQ(CEncrypt::CipherKey(), CEncrypt::BuiltInKey());
    ASSERT_EQ(win::Registry::SetValue(win::Hive::LocalMachine, AdminKey,
                                      win::RegData::DWord("CipherKey", 1234)),
              win::RegOk);
    EXPECT_EQ(CEncrypt::CipherKey(), CEncrypt::BuiltInKey());
}

}  // namespace
}  // namespace tavo

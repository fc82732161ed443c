/*
 * Checks the registry key wrapper and its subkey list against the registry store: keys are laid
 * out with Registry directly, then queried, created or deleted through CRegKey and CRegKeyList.
 * The fixture derives a key path from the running test's name, so tests sharing one store do not
 * meet each other's keys. It has no teardown, so a key expected to be missing must be one that no
 * earlier run has left behind. The filter cases run as a parameterised suite on the same fixture.
 */
#include "utilities/CRegKey.h"

#include <gtest/gtest.h>

#include "utilities/CRegKeyList.h"
#include "win/Registry.h"

namespace tavo {
namespace {

using win::Hive;
using win::Registry;

/// Each test works in a key of its own below SOFTWARE\TAVO\Tests.
class CRegKeyTest : public testing::Test {
  protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        key_ =
            std::string("SOFTWARE\\TAVO\\Tests\\") + info->test_suite_name() + "." + info->name();
        // A slash separates the parts of such names, so Patterns/KeyListFilter and
        // KeepsTheMatchingNames/NoFilter become
        // Patterns_KeyListFilter.KeepsTheMatchingNames_NoFilter, a single path component.
        for (char& c : key_) {
            if (c == '/') c = '_';  // parameterised test names
        }
    }
    // Missing parents are created along the way, as tests pass nested paths such as
    // Sources\Billing\Detail in one call. A failing ASSERT leaves only this helper; the calling
    // test goes on.
    void Make(const std::string& path) const {
        ASSERT_EQ(Registry::CreateKey(Hive::LocalMachine, key_ + "\\" + path), win::RegOk);
    }
    bool Has(const std::string& path) const {
        return Registry::KeyExists(Hive::LocalMachine, key_ + "\\" + path);
    }
    std::string key_;
};

TEST_F(CRegKeyTest, ExistsTestsParentKeyOnly) {
    Make("Web Data Sources\\Billing");
    CRegKey k;
    k.SetParentKey(key_ + "\\Web Data Sources\\Billing");
    k.SetSubKey("anything at all");
    EXPECT_TRUE(k.Exists());
    k.SetParentKey(key_ + "\\Web Data Sources\\Missing");
    EXPECT_FALSE(k.Exists());
    // A key that is not there is an ordinary answer, so no error text is left.
    EXPECT_EQ(k.LastErrorMessage(), "");
}

TEST_F(CRegKeyTest, CreateMakesParentAndSubKey) {
    CRegKey k;
    k.SetKey(Hive::CurrentUser);
    k.SetParentKey(key_);
    k.SetSubKey("FormSettings\\FMain");
    EXPECT_TRUE(k.Create());
    EXPECT_TRUE(Registry::KeyExists(Hive::CurrentUser, key_ + "\\FormSettings\\FMain"));
    EXPECT_FALSE(Has("FormSettings"));  // another hive
}

TEST_F(CRegKeyTest, DeleteRemovesOnlyKeysWithoutSubkeys) {
    Make("Sources\\Billing\\Detail");
    Make("Sources\\Usage");

    CRegKey k;
    k.SetParentKey("");
    k.SetSubKey(key_ + "\\Sources\\Usage");  // a full path below the root
    EXPECT_TRUE(k.Delete());
    EXPECT_FALSE(Has("Sources\\Usage"));

    k.SetParentKey(key_ + "\\Sources");
    // Billing still holds Detail, so Delete refuses and leaves both in place; the leaf has to go
    // first.
    k.SetSubKey("Billing");
    EXPECT_FALSE(k.Delete());
    EXPECT_TRUE(Has("Sources\\Billing\\Detail"));

    // The lower-case spelling finds Billing\Detail, as key names match without regard to case.
    k.SetSubKey("billing\\detail");
    EXPECT_TRUE(k.Delete());
    k.SetSubKey("Billing");
    EXPECT_TRUE(k.Delete());
    EXPECT_FALSE(Has("Sources\\Billing"));
    EXPECT_FALSE(k.Delete());  // gone

    k.SetParentKey(key_ + "\\Missing");
    k.SetSubKey("Billing");
    EXPECT_FALSE(k.Delete());
}

TEST_F(CRegKeyTest, RemoteMachineFailsWithItsText) {
    Make("Sources");
    CRegKey k;
    k.SetTargetMachine("billing-server-that-is-not-here");
    EXPECT_EQ(k.TargetMachine(), "\\\\billing-server-that-is-not-here");
    k.SetParentKey(key_);
    k.SetSubKey("Sources");
    // The key exists locally, yet the answer is false. Only the message tells a failed connection
    // from a missing key.
    EXPECT_FALSE(k.Exists());
    EXPECT_EQ(k.LastErrorMessage(),
              "CRegKey::ConnectToRegistry(): Unable to connect to registry: "
              "Remote registry access is not supported.");
    EXPECT_FALSE(k.Delete());
    EXPECT_TRUE(Has("Sources"));
    EXPECT_FALSE(k.Create());

    CRegKeyList list;
    list.SetSubKey(key_);
    list.SetTargetMachine("\\billing-server-that-is-not-here");
    EXPECT_FALSE(list.Refresh());
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.LastErrorMessage(),
              "CRegKeyList::Refresh(): Unable to connect to registry: "
              "Remote registry access is not supported.");
}

TEST_F(CRegKeyTest, ListOfKeyWithoutSubkeysIsEmpty) {
    Make("Leaf");
    CRegKeyList list;
    list.SetSubKey(key_ + "\\Leaf");
    EXPECT_TRUE(list.Refresh());
    EXPECT_EQ(list.Count(), 0);
    // Indexes start at 1, and one outside the list gives an empty string.
    EXPECT_EQ(list.ItemByIndex(1), "");

    list.SetSubKey(key_ + "\\Missing");
    // An empty key and a missing key both give a count of 0; the result of Refresh tells them
    // apart.
    EXPECT_FALSE(list.Refresh());
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(CRegKeyTest, ListNamesSubkeysByName) {
    for (const char* name : {"Usage", "billing", "Archive"}) Make(std::string("Sources\\") + name);
    Make("Sources\\Usage\\Deeper");
    CRegKeyList list;
    list.SetKey(Hive::LocalMachine);
    list.SetSubKey(key_ + "\\Sources");
    ASSERT_TRUE(list.Refresh());
    // Written as Usage, billing, Archive and listed sorted with case ignored; a byte order would
    // put Usage before billing. Deeper is a grandchild, so it stays out.
    EXPECT_EQ(list.Items(), (std::vector<std::string>{"Archive", "billing", "Usage"}));
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.ItemByIndex(2), "billing");
    EXPECT_EQ(list.ItemByIndex(4), "");
    // Exists answers with the text True or False, not with a bool.
    EXPECT_EQ(list.Exists("BILLING"), "True");
    EXPECT_EQ(list.Exists("Deeper"), "False");
}

// One pattern with the names it must keep, given in listing order.
struct FilterCase {
    const char* name;
    const char* filter;
    std::vector<std::string> kept;
    bool listed = true;  // False: the pattern ends the listing
};

class KeyListFilter : public CRegKeyTest, public testing::WithParamInterface<FilterCase> {};

TEST_P(KeyListFilter, KeepsTheMatchingNames) {
    // Both cases of b, digits, brackets and a UTF-8 first letter give each pattern something to
    // keep and something to leave out.
    for (const char* name : {"A[1]", "B2", "Billing", "budget", "Usage", "Usage7", "\xc3\x84rger"})
        Make(std::string("Sources\\") + name);
    CRegKeyList list;
    list.SetSubKey(key_ + "\\Sources");
    list.SetFilter(GetParam().filter);
    EXPECT_EQ(list.Refresh(), GetParam().listed);
    EXPECT_EQ(list.Items(), GetParam().kept);
}

// Unlike key lookup, patterns respect case: B* keeps B2 and Billing, b* keeps only budget. The
// sign # stands for one digit, ? for one character and [[] for a literal bracket, so A[[]1] keeps
// A[1]. A bracket that is never closed makes Refresh fail with an empty list.
INSTANTIATE_TEST_SUITE_P(
    Patterns, KeyListFilter,
    testing::Values(
        FilterCase{
            "NoFilter", "", {"A[1]", "B2", "Billing", "budget", "Usage", "Usage7", "\xc3\x84rger"}},
        FilterCase{"UpperCaseLetterAndAsterisk", "B*", {"B2", "Billing"}},
        FilterCase{"LowerCaseLetterAndAsterisk", "b*", {"budget"}},
        FilterCase{"DigitSign", "Usage#", {"Usage7"}}, FilterCase{"QuestionMark", "?2", {"B2"}},
        FilterCase{"Range", "[A-C]*", {"A[1]", "B2", "Billing"}},
        FilterCase{"NegatedRange", "[!A-Z]*", {"budget", "\xc3\x84rger"}},
        FilterCase{"BracketAsLiteral", "A[[]1]", {"A[1]"}},
        FilterCase{
            "InnerAsterisk", "*g*", {"Billing", "budget", "Usage", "Usage7", "\xc3\x84rger"}},
        FilterCase{"NonAsciiLetter", "\xc3\x84*", {"\xc3\x84rger"}},
        FilterCase{"WholeNameOnly", "Usage", {"Usage"}},
        FilterCase{"UnclosedBracket", "*[", {}, /*listed=*/false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tavo

/*
 * Checks how one registry value travels between the store and a CRegValue, and how CRegValueList
 * gathers the values of a key. Tests put data in place with Registry, act through the wrapper and
 * read the store back, so the wrapper is not judged by its own answers. Much depends on state that
 * CRegValue keeps between calls: a changed mark that decides whether Update writes, a type code
 * that picks the stored form, and the last error text.
 */
#include "utilities/CRegValue.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <unistd.h>

#include "testsupport/TempDir.h"
#include "utilities/CRegValueList.h"
#include "win/Registry.h"

namespace tavo {
namespace {

using win::Hive;
using win::RegData;
using win::Registry;
using win::RegType;

// Must differ from the name of the host running the tests, as a host's own name leads to the local
// registry.
const char* const RemoteMachine = "billing-server-that-is-not-here";

/// Each test works in a key of its own below SOFTWARE\TAVO\Tests.
class CRegValueTest : public testing::Test {
  protected:
    // Only builds the path. The key itself is not created, and tests that expect it to be absent
    // depend on that. Slashes need no replacing, as no parameterised test uses this fixture.
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        key_ =
            std::string("SOFTWARE\\TAVO\\Tests\\") + info->test_suite_name() + "." + info->name();
    }

    // Sets neither hive nor type, so tests built on it also rely on the defaults: LocalMachine,
    // where Stored looks, and plain text.
    CRegValue MakeValue(const std::string& name) const {
        CRegValue v;
        v.SetSubKey(key_);
        v.SetValueName(name);
        return v;
    }

    void Store(const RegData& data) const {
        ASSERT_EQ(Registry::SetValue(Hive::LocalMachine, key_, data), win::RegOk);
    }

    // A missing value is recorded as a failure under its name, but a default RegData is still
    // returned and the test carries on.
    RegData Stored(const std::string& name) const {
        RegData d;
        EXPECT_EQ(Registry::QueryValue(Hive::LocalMachine, key_, name, d), win::RegOk) << name;
        return d;
    }

    std::string key_;
};

TEST_F(CRegValueTest, UpdateWritesOnlyAfterAChange) {
    CRegValue v = MakeValue("InstallLocation");
    // Nothing has been set, so Update succeeds without touching the store; not even the key
    // appears.
    EXPECT_TRUE(v.Update());
    EXPECT_FALSE(Registry::KeyExists(Hive::LocalMachine, key_));

    v.SetValue("/opt/tavo");
    ASSERT_TRUE(v.Update()) << v.LastErrorMessage();
    RegData d = Stored("InstallLocation");
    EXPECT_EQ(d.type, RegType::SZ);
    EXPECT_EQ(d.text, "/opt/tavo");
}

TEST_F(CRegValueTest, RefreshThenUpdateWritesNothingUntilMarkedChanged) {
    Store(RegData::String("LastUpdateDate", "2026-01-01"));
    CRegValue v = MakeValue("LastUpdateDate");
    ASSERT_TRUE(v.Refresh());
    // Plays another writer between Refresh and Update. The object still holds 2026-01-01 but is
    // unchanged, so Update must not put that back.
    Store(RegData::String("LastUpdateDate", "written by another"));
    EXPECT_TRUE(v.Update());
    EXPECT_EQ(Stored("LastUpdateDate").text, "written by another");

    // Setting the machine marks the value as changed, even with an empty name, so the next Update
    // writes the text read earlier over the other writer's.
    v.SetTargetMachine("");
    ASSERT_TRUE(v.Update());
    EXPECT_EQ(Stored("LastUpdateDate").text, "2026-01-01");
}

TEST_F(CRegValueTest, ReadsTextNumberAndListTypesAndLeavesBinaryEmpty) {
    Store(RegData::String("Sz", "text"));
    Store(RegData::String("EmptySz", ""));
    Store(RegData::String("Expand", "%PATH%", RegType::ExpandSZ));
    Store(RegData::DWord("Dword", 0xFFFFFFFEu));
    Store(RegData::Multi("Multi", {"first", "second"}));
    Store(RegData::Bytes("Binary", RegType::Binary, {1, 2, 3}));

    CRegValue v = MakeValue("Sz");
    ASSERT_TRUE(v.Refresh());
    EXPECT_EQ(vb::CStr(v.Value()), "text");
    EXPECT_EQ(v.DataType(), 1);

    // The same object is used throughout, so each read must replace what the previous one left. An
    // empty text has to come back as a String, not as Empty.
    v.SetValueName("EmptySz");
    ASSERT_TRUE(v.Refresh());
    EXPECT_TRUE(v.Value().IsString());
    EXPECT_EQ(vb::CStr(v.Value()), "");

    v.SetValueName("Expand");
    ASSERT_TRUE(v.Refresh());
    EXPECT_EQ(vb::CStr(v.Value()), "%PATH%");  // not expanded
    EXPECT_EQ(v.DataType(), 2);

    v.SetValueName("Dword");
    ASSERT_TRUE(v.Refresh());
    EXPECT_EQ(v.Value().Type(), vb::VarType::Long);
    // The stored number is unsigned and lands in a signed 32-bit Long: 0xFFFFFFFE is 4294967294
    // and reads as -2.
    EXPECT_EQ(vb::CLng(v.Value()), -2);
    EXPECT_EQ(v.DataType(), 4);

    v.SetValueName("Multi");
    ASSERT_TRUE(v.Refresh());
    // Each entry is closed by a zero byte: 5 + 1 for first and 6 + 1 for second make 13. The
    // explicit length keeps the expected string from ending at its first zero.
    EXPECT_EQ(vb::CStr(v.Value()), std::string("first\0second\0", 13));
    EXPECT_EQ(v.DataType(), 7);

    v.SetValueName("Binary");
    ASSERT_TRUE(v.Refresh());
    // Success means that the value was found, not that its data was taken over. The type code
    // still describes the list read before, so it cannot be used to recognise binary data.
    EXPECT_TRUE(v.Value().IsEmpty());
    EXPECT_EQ(v.DataType(), 7);  // left as it was
}

TEST_F(CRegValueTest, WritesTextNumberAndListTypesAndOnlyTheKeyForOthers) {
    CRegValue v = MakeValue("Count");
    v.SetDataType(4);
    // Type 4 converts what was set: the text 42 becomes the number 42, and -1 below keeps its bits
    // as 0xFFFFFFFF.
    v.SetValue(vb::Variant(std::string("42")));
    ASSERT_TRUE(v.Update()) << v.LastErrorMessage();
    EXPECT_EQ(Stored("Count").type, RegType::DWord);
    EXPECT_EQ(Stored("Count").dword, 42u);

    v.SetValue(vb::Variant(int32_t{-1}));
    ASSERT_TRUE(v.Update());
    EXPECT_EQ(Stored("Count").dword, 0xFFFFFFFFu);

    v = MakeValue("Paths");
    v.SetDataType(7);
    // A zero byte separates the entries and none is needed at the end. Reading back closes each
    // entry, so the 3 bytes set here return as 4.
    v.SetValue(std::string("a\0b", 3));
    ASSERT_TRUE(v.Update());
    EXPECT_EQ(Stored("Paths").multi, (std::vector<std::string>{"a", "b"}));
    ASSERT_TRUE(v.Refresh());
    EXPECT_EQ(vb::CStr(v.Value()), std::string("a\0b\0", 4));

    v = MakeValue("Home");
    v.SetDataType(2);
    // Under a text type a number is stored in its text form.
    v.SetValue(vb::Variant(2.5));
    ASSERT_TRUE(v.Update());
    EXPECT_EQ(Stored("Home").type, RegType::ExpandSZ);
    EXPECT_EQ(Stored("Home").text, "2.5");

    // A type this class does not write: the key is there, the value is not.
    v = MakeValue("Raw");
    v.SetDataType(3);
    v.SetValue("bytes");
    EXPECT_TRUE(v.Update());
    RegData d;
    EXPECT_EQ(Registry::QueryValue(Hive::LocalMachine, key_, "Raw", d), win::RegFileNotFound);
}

// Uses no fixture, as it redirects the whole machine hive to a folder of its own through
// TAVO_MACHINE_DIR.
TEST(CRegValueStore, AHiveThatIsNoDatabaseNamesTheStoresReason) {
    test::TempDir dir;
    // The file exists but is no database, so opening it fails with a reason.
    dir.Write("machine.hive", std::string(4096, 'x'));
    const char* previous = std::getenv("TAVO_MACHINE_DIR");
    // The text is copied because setenv may invalidate the pointer from getenv. Afterwards the
    // pointer is only compared with null, to tell an unset variable from an empty one.
    const std::string old = previous ? previous : "";
    setenv("TAVO_MACHINE_DIR", dir.path().c_str(), 1);
    const std::string reason = "The registry key could not be opened. (" +
                               (dir / "machine.hive").string() + ": file is not a database)\r\n";
    CRegValue v;
    v.SetSubKey("SOFTWARE\\TAVO\\Admin");
    v.SetValueName("Path");
    v.SetReadOnly(true);
    EXPECT_FALSE(v.Refresh());
    EXPECT_EQ(v.LastErrorMessage(), "CRegValue::Refresh(): Unable to open key: " + reason);
    // Marks the value as changed, so Update really goes to the store. Its message shows that it
    // gets as far as creating the key even with ReadOnly set.
    v.SetValue(std::string("x"));
    EXPECT_FALSE(v.Update());
    EXPECT_EQ(v.LastErrorMessage(), "CRegValue::Update(): Error calling RegCreateKeyEx: " + reason);
    // The checks above are EXPECT, not ASSERT, so a failed one still reaches this restore and
    // later tests find the environment they expect.
    if (previous)
        setenv("TAVO_MACHINE_DIR", old.c_str(), 1);
    else
        unsetenv("TAVO_MACHINE_DIR");
}

TEST_F(CRegValueTest, DwordThatDoesNotConvertFailsWithoutText) {
    CRegValue v = MakeValue("Count");
    v.SetDataType(4);
    // Text without a number, 3.0e9, which is above the signed limit of 2147483647, and Null all
    // stop the conversion. Update then writes nothing and leaves no text, so a caller has to go by
    // its result.
    for (const vb::Variant& bad :
         {vb::Variant("not a number"), vb::Variant(3.0e9), vb::Variant::Null()}) {
        v.SetValue(bad);
        EXPECT_FALSE(v.Update());
        EXPECT_EQ(v.LastErrorMessage(), "");
    }
    RegData d;
    EXPECT_EQ(Registry::QueryValue(Hive::LocalMachine, key_, "Count", d), win::RegFileNotFound);
}

TEST_F(CRegValueTest, MissingValueOrKeyFailsWithItsText) {
    Store(RegData::String("Present", "x"));
    CRegValue v = MakeValue("Absent");
    EXPECT_FALSE(v.Refresh());
    EXPECT_TRUE(v.Value().IsEmpty());
    EXPECT_EQ(
        v.LastErrorMessage(),
        "CRegValue::Refresh(): Unable to query key: The file, key or value was not found.\r\n");
    // The earlier failure makes an Update with nothing changed fail too.
    EXPECT_FALSE(v.Update());
    RegData d;
    EXPECT_EQ(Registry::QueryValue(Hive::LocalMachine, key_, "Absent", d), win::RegFileNotFound);

    // A value set before a failed Refresh stays marked: Update writes the Empty read.
    v.SetValue("stale");
    EXPECT_FALSE(v.Refresh());
    // With something to write, Update is not held back by the earlier failure, unlike the call
    // above.
    EXPECT_TRUE(v.Update());
    EXPECT_EQ(Stored("Absent").text, "");

    v.SetSubKey(key_ + "\\Missing");
    EXPECT_FALSE(v.Refresh());
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the rest of the text open.
    EXPECT_EQ(v.LastErrorMessage().rfind("CRegValue::Refresh(): Unable to open key: ", 0), 0u);
}

TEST_F(CRegValueTest, DeleteRemovesTheValueAndReportsWhatIsMissing) {
    Store(RegData::String("ShowMapURL", "Y"));
    // The lower-case name must find ShowMapURL, as value names match without regard to case.
    CRegValue v = MakeValue("showmapurl");
    ASSERT_TRUE(v.Delete()) << v.LastErrorMessage();
    RegData d;
    EXPECT_EQ(Registry::QueryValue(Hive::LocalMachine, key_, "ShowMapURL", d),
              win::RegFileNotFound);

    // The key is still there and only the value is gone; the missing key further down gives a
    // different prefix.
    EXPECT_FALSE(v.Delete());
    EXPECT_EQ(v.LastErrorMessage().rfind("CRegValue::Delete(): Unable to delete value: ", 0), 0u);
    v.SetSubKey(key_ + "\\Missing");
    EXPECT_FALSE(v.Delete());
    EXPECT_EQ(v.LastErrorMessage().rfind("CRegValue::Delete(): Unable to open key: ", 0), 0u);
}

// A machine name as handed to the setter and as the getter must return it.
struct MachineCase {
    const char* name;
    const char* given;
    const char* stored;
};

class TargetMachineRule : public testing::TestWithParam<MachineCase> {};

// The value and the list run through the same cases, so their rules cannot drift apart.
TEST_P(TargetMachineRule, IsStoredWithTwoLeadingBackslashes) {
    CRegValue v;
    v.SetTargetMachine(GetParam().given);
    EXPECT_EQ(v.TargetMachine(), GetParam().stored);
    CRegValueList list;
    list.SetTargetMachine(GetParam().given);
    EXPECT_EQ(list.TargetMachine(), GetParam().stored);
}

// An empty name stays empty. With none, one or two leading backslashes the result has exactly two;
// in these literals each backslash is written twice.
INSTANTIATE_TEST_SUITE_P(
    Names, TargetMachineRule,
    testing::Values(MachineCase{"Empty", "", ""}, MachineCase{"Plain", "BILLSRV", "\\\\BILLSRV"},
                    MachineCase{"OneBackslash", "\\BILLSRV", "\\\\BILLSRV"},
                    MachineCase{"TwoBackslashes", "\\\\BILLSRV", "\\\\BILLSRV"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CRegValueTest, RemoteMachineFailsWithItsText) {
    const std::string expected =
        "CRegValue::ConnectToRegistry(): Unable to connect to registry: "
        "Remote registry access is not supported.";
    CRegValue v = MakeValue("InstallLocation");
    v.SetTargetMachine(RemoteMachine);
    v.SetValue("x");
    // Update, Refresh and Delete all stop at the connection, so they share one message and the
    // local key is never created.
    EXPECT_FALSE(v.Update());
    EXPECT_EQ(v.LastErrorMessage(), expected);
    EXPECT_FALSE(v.Refresh());
    EXPECT_EQ(v.LastErrorMessage(), expected);
    EXPECT_FALSE(v.Delete());
    EXPECT_EQ(v.LastErrorMessage(), expected);
    EXPECT_FALSE(Registry::KeyExists(Hive::LocalMachine, key_));

    // This host's own name is the local registry.
    char host[256] = {};
    // A cut-off name need not be terminated by gethostname; the zeroed buffer and the size less
    // one keep a final zero in place.
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    v.SetTargetMachine(host);
    EXPECT_TRUE(v.Update()) << v.LastErrorMessage();

    CRegValueList list;
    list.SetSubKey(key_);
    list.SetTargetMachine(RemoteMachine);
    EXPECT_FALSE(list.Refresh());
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.LastErrorMessage(),
              "CRegValueList::Refresh(): Unable to connect to registry: "
              "Remote registry access is not supported.");
}

TEST_F(CRegValueTest, ListOfKeyWithoutValuesIsEmpty) {
    ASSERT_EQ(Registry::CreateKey(Hive::LocalMachine, key_), win::RegOk);
    CRegValueList list;
    list.SetSubKey(key_);
    EXPECT_TRUE(list.Refresh());
    EXPECT_EQ(list.Count(), 0);
    // Outside its range this list gives a null pointer, where the list of subkeys gives an empty
    // string.
    EXPECT_EQ(list.ItemByIndex(1), nullptr);

    list.SetSubKey(key_ + "\\Missing");
    EXPECT_FALSE(list.Refresh());
    EXPECT_EQ(list.Count(), 0);
}

TEST_F(CRegValueTest, ListHoldsEveryValueReadInWriteOrder) {
    const std::string big(5000, 'x');  // longer than any fixed buffer
    Store(RegData::String("Zeta", "z"));
    Store(RegData::String("Big", big));
    Store(RegData::DWord("Alpha", 7));
    Store(RegData::Bytes("Raw", RegType::Binary, {9}));
    Store(RegData::String("Last", "l"));

    CRegValueList list;
    list.SetKey(Hive::LocalMachine);
    list.SetSubKey(key_);
    ASSERT_TRUE(list.Refresh());
    // This has to be an ASSERT, as the checks below dereference items 1 to 5.
    ASSERT_EQ(list.Count(), 5);
    // Values keep the order in which they were written, unlike subkeys, which are sorted.
    EXPECT_EQ(list.ItemByIndex(1)->ValueName(), "Zeta");
    EXPECT_EQ(vb::CStr(list.ItemByIndex(2)->Value()), big);
    EXPECT_EQ(vb::CLng(list.ItemByIndex(3)->Value()), 7);
    // Binary data is listed with an Empty value, so later items keep their positions.
    EXPECT_TRUE(list.ItemByIndex(4)->Value().IsEmpty());
    EXPECT_EQ(list.ItemByIndex(5)->ValueName(), "Last");
    EXPECT_EQ(list.ItemByIndex(6), nullptr);
    EXPECT_EQ(list.ItemByIndex(0), nullptr);
    ASSERT_NE(list.ItemByName("ALPHA"), nullptr);
    EXPECT_EQ(list.ItemByName("ALPHA")->ValueName(), "Alpha");
    // Items handed out by the list are marked read-only.
    EXPECT_TRUE(list.ItemByName("alpha")->ReadOnly());
    EXPECT_EQ(list.ItemByName("Missing"), nullptr);
}

}  // namespace
}  // namespace tavo

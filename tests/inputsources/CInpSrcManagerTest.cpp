/*
 * Tests how input-source definitions get from ini files into the machine registry and how they are
 * listed, read and deleted there. The fixture points TAVO_MACHINE_DIR into a temporary folder, so
 * the manager and the direct Registry calls work on the same hive, which starts empty for each
 * test. A test either writes a file with Definition and loads it through the manager or plants
 * values with Set. It then reads them back with List or GetInputSourceInfo and checks
 * LastErrorMessage for the reason of a refusal.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "inputsources/CInpSrcManager.h"
#include "testsupport/TempDir.h"
#include "win/Registry.h"

namespace tavo {
namespace {

using win::Hive;
using win::RegData;
using win::Registry;
using Rows = std::vector<std::vector<std::string>>;

/// Every test on a machine hive of its own.
class InputSourceRegister : public testing::Test {
  protected:
    void SetUp() override {
        const char* before = std::getenv("TAVO_MACHINE_DIR");
        // getenv gives null for a variable that is not set, and a std::string must not be made
        // from null.
        previous = before ? before : "";
        setenv("TAVO_MACHINE_DIR", (hiveDir / "machine").c_str(), 1);
    }
    // GoogleTest runs this also after a failed assertion, so the variable does not keep naming a
    // folder that is removed with the fixture.
    void TearDown() override { setenv("TAVO_MACHINE_DIR", previous.c_str(), 1); }

    std::string Definition(const std::string& name, const std::string& body) {
        return files.Write(name, body).string();
    }
    static std::string Key(const std::string& subkey) {
        return std::string(CInpSrcManager::InputSourcesKey) + "\\" + subkey;
    }
    // ASSERT_EQ needs a function returning void. When it fails it leaves this helper only, and the
    // test itself runs on.
    static void Set(const std::string& subkey, const std::string& name, const std::string& value) {
        ASSERT_EQ(Registry::SetValue(Hive::LocalMachine, Key(subkey), RegData::String(name, value)),
                  win::RegOk);
    }
    // Expects the call to succeed even where there is nothing to list. A row holds id,
    // description, path, type and administration object, in this order.
    Rows List(long& count) {
        Rows rows;
        EXPECT_TRUE(manager.GetInputSourceList(rows, count));
        EXPECT_EQ(static_cast<long>(rows.size()), count);
        return rows;
    }

    // The hive and the definition files lie in separate folders, both made anew with the fixture
    // object of each test.
    test::TempDir hiveDir;
    test::TempDir files;
    std::string previous;
    CInpSrcManager manager;
};

// AddBraces adds just the brace that is missing at either end, so "{ABC" and "ABC}" both become
// "{ABC}". StripBraces takes off one pair and no more: "{{ABC}}" keeps its inner pair.
TEST(InputSourceBraces, AreAddedAndStrippedOnce) {
    EXPECT_EQ(CInpSrcManager::AddBraces("ABC"), "{ABC}");
    EXPECT_EQ(CInpSrcManager::AddBraces("{ABC}"), "{ABC}");
    EXPECT_EQ(CInpSrcManager::AddBraces("{ABC"), "{ABC}");
    EXPECT_EQ(CInpSrcManager::AddBraces("ABC}"), "{ABC}");
    EXPECT_EQ(CInpSrcManager::StripBraces("{ABC}"), "ABC");
    EXPECT_EQ(CInpSrcManager::StripBraces("{{ABC}}"), "{ABC}");
    EXPECT_EQ(CInpSrcManager::StripBraces("ABC"), "ABC");
    EXPECT_EQ(CInpSrcManager::StripBraces(""), "");
}

TEST_F(InputSourceRegister, ADefinitionFileRegistersWithOrWithoutBracesAndReplacesOnReload) {
    const std::string plain =
        Definition("a.ini",
                   "[Input Source]\r\nId=ABC\r\nDescription= Web logs \r\nPath=/opt/collect\r\n"
                   "Type=c\r\nAdminObject=Admin.Obj\r\n");
    ASSERT_TRUE(manager.LoadInputSource(plain)) << manager.LastErrorMessage();
    long count = 0;
    EXPECT_EQ(List(count), (Rows{{"ABC", "Web logs", "/opt/collect", "c", "Admin.Obj"}}));

    // The same id in braces, values missing: one subkey with the second load's values.
    const std::string braced = Definition("b.ini", "[Input Source]\r\nId={ABC}\r\nPath=/new\r\n");
    ASSERT_TRUE(manager.LoadInputSource(braced)) << manager.LastErrorMessage();
    EXPECT_EQ(List(count), (Rows{{"ABC", "", "/new", "", ""}}));
    std::vector<std::string> names;
    // Reads the hive past the manager: the subkey carries braces although the first file gave the
    // id without them, and the second load has added no other.
    Registry::EnumKeys(Hive::LocalMachine, CInpSrcManager::InputSourcesKey, names);
    EXPECT_EQ(names, std::vector<std::string>{"{ABC}"});

    std::vector<std::string> info;
    ASSERT_TRUE(manager.GetInputSourceInfo("ABC", info));
    // The info has four values, since the id that opens a listed row is left out here.
    EXPECT_EQ(info, (std::vector<std::string>{"", "/new", "", ""}));
}

TEST_F(InputSourceRegister, LongValuesAreCutTo255CharactersAndTrimmed) {
    const std::string file = Definition(
        "long.ini", "[Input Source]\r\nId=L\r\nDescription=  " + std::string(300, 'd') + "\r\n");
    ASSERT_TRUE(manager.LoadInputSource(file));
    std::vector<std::string> info;
    ASSERT_TRUE(manager.GetInputSourceInfo("L", info));
    // The two blanks before the text do not count towards the limit. If they did, 253 letters
    // would be left instead of 255.
    EXPECT_EQ(info[CInpSrcManager::InfoDescription], std::string(255, 'd'));
}

TEST_F(InputSourceRegister, RefusedDefinitionsSayWhy) {
    EXPECT_FALSE(manager.LoadInputSource(""));
    EXPECT_EQ(manager.LastErrorMessage(), "Registration file was not specified");
    const std::string missing = (files / "none.ini").string();
    EXPECT_FALSE(manager.LoadInputSource(missing));
    EXPECT_EQ(manager.LastErrorMessage(), "Could not find registration file '" + missing + "'");
    const std::string noId = Definition("noid.ini", "[Input Source]\r\nDescription=x\r\n");
    EXPECT_FALSE(manager.LoadInputSource(noId));
    EXPECT_EQ(manager.LastErrorMessage(),
              "Could not find input source id in registration file '" + noId + "'");
    // Braces with nothing between them leave an empty id, which is refused with another message
    // than a file that has no Id line.
    const std::string blank = Definition("blank.ini", "[Input Source]\r\nId={}\r\n");
    EXPECT_FALSE(manager.LoadInputSource(blank));
    EXPECT_EQ(manager.LastErrorMessage(), "The input source id was not given.");
    // None of the four refused loads may leave a subkey behind. The -1 shows that the list call
    // sets the count itself.
    long count = -1;
    EXPECT_TRUE(List(count).empty());
}

TEST_F(InputSourceRegister, ValuesAreReadByTheirExactNames) {
    // Value names are matched by case, so this one is not taken for "Description" and the row of A
    // keeps an empty description.
    Set("{A}", "description", "lower-case name");
    Set("{A}", "Path", "p");
    Set("{B}", "Description", "b");  // no AdminObject: "" and not the row before's
    Set("{C}", "AdminObject", "c");
    // A subkey without values still gets a row, an empty one without its id.
    ASSERT_EQ(Registry::CreateKey(Hive::LocalMachine, Key("{EMPTY}")), win::RegOk);
    Set("XYZ", "Description", "under a name without braces");
    ASSERT_EQ(Registry::SetValue(Hive::LocalMachine, Key("{C}"), RegData::String("Path", "cp")),
              win::RegOk);
    Set("{C}", "Type", "S");

    // A subkey that cannot be read does not end the listing or make it fail. The message of such a
    // subkey stays behind, so after a list that succeeded LastErrorMessage is no sign of failure.
    long count = 0;
    const Rows rows = List(count);
    // Subkeys in name order: XYZ (read as {XYZ}, so nothing) sorts first.
    EXPECT_EQ(rows, (Rows{{"", "", "", "", ""},
                          {"A", "", "p", "", ""},
                          {"B", "b", "", "", ""},
                          {"C", "", "cp", "S", "c"},
                          {"", "", "", "", ""}}));
    // The text of the last subkey read, which has no values.
    EXPECT_EQ(manager.LastErrorMessage(), "No information for input source id 'EMPTY'");

    std::vector<std::string> info;
    EXPECT_FALSE(manager.GetInputSourceInfo("EMPTY", info));
    EXPECT_EQ(manager.LastErrorMessage(), "No information for input source id 'EMPTY'");
    // The failed call still fills the caller's vector with four empty texts, so the Info positions
    // can be read without a size check.
    EXPECT_EQ(info, std::vector<std::string>(4, ""));
}

TEST_F(InputSourceRegister, DeleteRemovesTheSubkeyAndSaysWhyItCannot) {
    Set("{A}", "Description", "a");
    EXPECT_FALSE(manager.DeleteInputSource("   "));
    EXPECT_EQ(manager.LastErrorMessage(), "The input source id was not given.");
    EXPECT_FALSE(manager.DeleteInputSource("B"));
    EXPECT_EQ(manager.LastErrorMessage(), "Input source id 'B' is not registered.");
    // Finds "{A}": braces may be given or left out, and the case of an id does not matter for a
    // subkey's name.
    ASSERT_TRUE(manager.DeleteInputSource("{a}")) << manager.LastErrorMessage();
    long count = -1;
    EXPECT_TRUE(List(count).empty());
}

TEST_F(InputSourceRegister, AnotherMachineListsNothingAndSaysWhy) {
    Set("{A}", "Description", "a");
    manager.TargetMachine("FARAWAY");
    long count = -1;
    // For another machine the list call succeeds with no rows and tells the reason in the message
    // alone, whereas loading and deleting return false.
    EXPECT_TRUE(List(count).empty());
    EXPECT_EQ(count, 0);
    EXPECT_NE(manager.LastErrorMessage().find("Remote registry access is not supported."),
              std::string::npos)
        << manager.LastErrorMessage();
    const std::string file = Definition("r.ini", "[Input Source]\r\nId=R\r\n");
    EXPECT_FALSE(manager.LoadInputSource(file));
    EXPECT_NE(manager.LastErrorMessage().find("Remote registry access is not supported."),
              std::string::npos);
    EXPECT_FALSE(manager.DeleteInputSource("A"));
    EXPECT_NE(manager.LastErrorMessage().find("Remote registry access is not supported."),
              std::string::npos);

    // This host's name, in any case, is this machine.
    char host[256] = {};
    // One byte less than the buffer leaves the last zero in place, so the name stays terminated
    // even if it was cut.
    gethostname(host, sizeof host - 1);
    std::string upper = host;
    // std::toupper is undefined for negative values other than EOF, which a plain char may hold,
    // hence the cast to unsigned char.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    manager.TargetMachine(upper);
    // The entry made at the start is visible again, so the failed calls for the other machine did
    // not touch this one.
    EXPECT_EQ(List(count).size(), 1u);
}

TEST_F(InputSourceRegister, AFailedWriteRegistersNothing) {
    // A hive folder that cannot be written: the four values are not written.
    const std::string file = Definition("w.ini", "[Input Source]\r\nId=W\r\nDescription=w\r\n");
    // No folder can be made below /proc, not even by root, so the write fails whichever user runs
    // the tests. TearDown puts the variable back.
    setenv("TAVO_MACHINE_DIR", "/proc/no-such-place", 1);
    EXPECT_FALSE(manager.LoadInputSource(file));
    EXPECT_TRUE(manager.LastErrorMessage().starts_with("Unable to register input source id 'W': "))
        << manager.LastErrorMessage();
}

}  // namespace
}  // namespace tavo

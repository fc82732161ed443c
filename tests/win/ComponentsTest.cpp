/*
 * Checks the component registry: what Register stores is read back through Find and FileVersion,
 * and in two places the registry keys are touched directly. Files are small dummies in the
 * fixture's machine folder, so a version can come from a registration or from the file's name, but
 * not from its content. The parser for dotted versions is tested by itself, without the fixture.
 */
#include "win/Components.h"

#include <gtest/gtest.h>

#include "win/MachineDirFixture.h"
#include "win/Registry.h"

namespace tavo::win {
namespace {

class ComponentsTest : public test::MachineDirFixture {
  protected:
    // The content is the same for all files, so tests tell them apart by path and name.
    std::filesystem::path File(const std::string& name) {
        return machineDir_.Write(name, "binary");
    }
};

TEST_F(ComponentsTest, RegisteredProgramIsFoundWithItsVersions) {
    Component c;
    c.progId = "TavoEngine.Account";
    c.classId = "{11111111-2222-3333-4444-555555555555}";
    c.kind = ComponentKind::Program;
    c.file = File("tavo-account");
    c.fileVersion = "4.1.2200.0";
    c.productVersion = "4.1.0.0";
    ASSERT_EQ(Components::Register(c), RegOk);

    Component found;
    std::string error;
    // Registered as "TavoEngine.Account" and looked up in lower case: letter case does not matter
    // for a progId.
    ASSERT_TRUE(Components::Find("tavoengine.account", found, error)) << error;
    EXPECT_EQ(found.classId, c.classId);
    EXPECT_EQ(found.kind, ComponentKind::Program);
    EXPECT_EQ(found.file, c.file);
    EXPECT_EQ(found.fileVersion, "4.1.2200.0");
    EXPECT_EQ(found.productVersion, "4.1.0.0");

    VersionWords fileV{}, productV{};
    // The name tavo-account holds no version, so these words can come only from the registration
    // of this path.
    ASSERT_TRUE(Components::FileVersion(c.file, fileV, productV));
    EXPECT_EQ(fileV, (VersionWords{4, 1, 2200, 0}));
    EXPECT_EQ(productV, (VersionWords{4, 1, 0, 0}));
}

TEST_F(ComponentsTest, ReRegisteringAsBuiltInReplacesTheProgram) {
    Component c;
    c.progId = "TavoAdminLib.CVerInfo";
    c.classId = "{AAAAAAAA-0000-0000-0000-000000000001}";
    c.kind = ComponentKind::Program;
    c.file = File("old");
    ASSERT_EQ(Components::Register(c), RegOk);
    // The progId and classId stay the same and the kind changes, so the second Register has to
    // replace the entry, not add to it.
    c.kind = ComponentKind::BuiltIn;
    c.file = File("libTavoAdminLib41.so");
    ASSERT_EQ(Components::Register(c), RegOk);
    Component found;
    std::string error;
    ASSERT_TRUE(Components::Find(c.progId, found, error));
    EXPECT_EQ(found.kind, ComponentKind::BuiltIn);
    EXPECT_EQ(found.file, c.file);
    // A LocalServer32 key left behind would keep the class registered as a program next to its new
    // built-in form.
    EXPECT_FALSE(Registry::KeyExists(Hive::ClassesRoot, "CLSID\\" + c.classId + "\\LocalServer32"));
}

TEST_F(ComponentsTest, UnregisteredProgIdFailsWithAClearText) {
    Component found;
    std::string error;
    EXPECT_FALSE(Components::Find("No.Such", found, error));
    EXPECT_EQ(error, "The class 'No.Such' is not registered.");

    // Writes the link from progId to class id and nothing under the class itself, so the lookup
    // fails at its second step and with a different text.
    ASSERT_EQ(Registry::SetValue(Hive::ClassesRoot, "Half.Done\\CLSID",
                                 RegData::String("", "{B0000000-0000-0000-0000-000000000000}")),
              RegOk);
    EXPECT_FALSE(Components::Find("Half.Done", found, error));
    EXPECT_EQ(error, "The class 'Half.Done' has no implementation registered.");
}

TEST_F(ComponentsTest, SharedLibraryNameGivesTheVersionOfAnUnregisteredFile) {
    VersionWords fileV{}, productV{};
    EXPECT_TRUE(Components::FileVersion(File("libthing.so.4.1.7"), fileV, productV));
    // The words are taken from what follows ".so." in the name; 4.1.7 has three, and the fourth
    // becomes 0.
    EXPECT_EQ(fileV, (VersionWords{4, 1, 7, 0}));
    EXPECT_EQ(productV, fileV);
    EXPECT_FALSE(Components::FileVersion(File("plain"), fileV, productV));
    // The name carries a version, yet a file that does not exist gives none.
    EXPECT_FALSE(Components::FileVersion(machineDir_ / "missing.so.1", fileV, productV));
}

TEST(ComponentsParse, ReadsUpToFourWords) {
    VersionWords w{};
    // 40000 does not fit a signed 16-bit word but is accepted; 65536, just past the unsigned
    // range, is refused below.
    EXPECT_TRUE(Components::ParseVersion("4.1.40000.0", w));
    EXPECT_EQ(w, (VersionWords{4, 1, 40000, 0}));
    EXPECT_TRUE(Components::ParseVersion("7", w));
    EXPECT_EQ(w, (VersionWords{7, 0, 0, 0}));
    for (const char* bad : {"", "4..1", "4.1.", "1.2.3.4.5", "65536", "4.x", "-1"})
        EXPECT_FALSE(Components::ParseVersion(bad, w)) << bad;
}

}  // namespace
}  // namespace tavo::win

/*
 * Checks how the running system and installed files are described as version numbers. The
 * COpSysInfo tests pass in a system name, a kernel release and an os-release path, then compare
 * the parsed parts; one test uses the real machine. The CVerInfo tests first register a component
 * or write a file in the fixture's machine folder, then look it up by ProgID or path. Both classes
 * read version parts as signed 16-bit values, so a part above 32767 comes out negative.
 */
#include <gtest/gtest.h>

#include <sys/utsname.h>

#include "testsupport/TempDir.h"
#include "utilities/COpSysInfo.h"
#include "utilities/CVerInfo.h"
#include "win/Components.h"
#include "win/MachineDirFixture.h"

namespace tavo {
namespace {

TEST(COpSysInfo, ReadsKernelReleaseAndOsRelease) {
    test::TempDir dir;
    auto osRelease = dir.Write("os-release",
                               "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"
                               "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n"
                               "VERSION=\"12 (bookworm)\"\nID=debian\n");
    COpSysInfo info("Linux", "6.1.76-1-amd64", osRelease);
    EXPECT_EQ(info.MajorVersion(), 6);
    EXPECT_EQ(info.MinorVersion(), 1);
    EXPECT_EQ(info.BuildNumber(), 76);
    // Platform comes from NAME and CSDVersion from VERSION; PRETTY_NAME is not used for either.
    EXPECT_EQ(info.Platform(), "Debian GNU/Linux");
    EXPECT_EQ(info.CSDVersion(), "12 (bookworm)");
    EXPECT_EQ(info.Version(), "Debian GNU/Linux v6.1, Build 76");
    EXPECT_EQ(info.PlatformID(), 0);
    EXPECT_FALSE(info.IsWin95() || info.IsWin98() || info.IsWin9x() || info.IsWinNT() ||
                 info.IsWin2K());
}

TEST(COpSysInfo, BuildNumberIsTheLowWordAsASignedValue) {
    COpSysInfo info("Linux", "4.10.40000", "/nonexistent/os-release");
    // 40000 does not fit a signed 16-bit value: 40000 - 65536 = -25536.
    EXPECT_EQ(info.BuildNumber(), -25536);
    // With no os-release file to read, the platform falls back to the system name passed in and
    // CSDVersion stays empty.
    EXPECT_EQ(info.Platform(), "Linux");
    EXPECT_EQ(info.CSDVersion(), "");
    EXPECT_EQ(info.Version(), "Linux v4.10, Build -25536");
    // Parts that are not numbers count as 0 instead of failing.
    COpSysInfo odd("Linux", "x.y", "/nonexistent/os-release");
    EXPECT_EQ(odd.Version(), "Linux v0.0, Build 0");
}

TEST(COpSysInfo, ThisMachineMatchesUname) {
    utsname u{};
    ASSERT_EQ(::uname(&u), 0);
    COpSysInfo info;
    // The search for the dot starts at index 2: in "6.1.76" it passes the dot at index 1, finds
    // the one at 3 and leaves "6.1".
    EXPECT_EQ(std::to_string(info.MajorVersion()) + "." + std::to_string(info.MinorVersion()),
              std::string(u.release).substr(0, std::string(u.release).find('.', 2)));
    EXPECT_FALSE(info.Platform().empty());
}

class CVerInfoTest : public test::MachineDirFixture {
  protected:
    std::string Register(const std::string& progId, const std::string& classId,
                         const std::string& fileName, const std::string& version,
                         win::ComponentKind kind = win::ComponentKind::Program) {
        win::Component c;
        c.progId = progId;
        c.classId = classId;
        c.kind = kind;
        c.file = machineDir_.Write(fileName, "x");
        c.fileVersion = version;
        c.productVersion = version;
        // EXPECT rather than ASSERT, because a gtest ASSERT needs a function that returns void.
        EXPECT_EQ(win::Components::Register(c), 0);
        return c.file.string();
    }
};

TEST_F(CVerInfoTest, ClassNameTakesTheRegisteredFileAndItsVersions) {
    const auto file = Register("TavoEngine.Bill", "{C1}", "tavo-bill", "4.1.40000.3");
    CVerInfo v;
    v.ClassName("TavoEngine.Bill");
    EXPECT_EQ(v.FileName(), file);
    EXPECT_EQ(v.FileVersion(), "4.1.-25536.3");
    EXPECT_EQ(v.ProductVersion(), "4.1.-25536.3");
}

TEST_F(CVerInfoTest, UnregisteredProgIdKeepsTheEarlierResult) {
    CVerInfo fresh;
    fresh.ClassName("No.Such");
    EXPECT_EQ(fresh.FileName(), "");
    EXPECT_EQ(fresh.FileVersion(), "");

    Register("TavoEngine.Sort", "{C2}", "tavo-sort", "4.1.2200.0", win::ComponentKind::BuiltIn);
    CVerInfo v;
    v.ClassName("TavoEngine.Sort");
    // The failed lookup leaves the object as the first one filled it, so a caller cannot tell from
    // the values alone that it failed.
    v.ClassName("No.Such");
    EXPECT_EQ(v.FileVersion(), "4.1.2200.0");
}

TEST_F(CVerInfoTest, FileNameNeedsAnExistingFile) {
    CVerInfo v;
    v.FileName((machineDir_ / "missing").string());
    EXPECT_EQ(v.FileName(), "");
    auto lib = machineDir_.Write("libTavoAdminLib41.so.4.1.0", "x");
    v.FileName(lib.string());
    EXPECT_EQ(v.FileName(), lib.string());
    // The file holds just "x", so the version is taken from the name: the digits after ".so."
    // padded to four parts.
    EXPECT_EQ(v.FileVersion(), "4.1.0.0");
    v.FileName((machineDir_ / "missing").string());
    EXPECT_EQ(v.FileName(), lib.string());
    EXPECT_EQ(v.FileVersion(), "4.1.0.0");
    auto plain = machineDir_.Write("notes.txt", "x");
    v.FileName(plain.string());
    EXPECT_EQ(v.FileVersion(), "") << "a file without a version";
}

TEST_F(CVerInfoTest, RegisteredClassWhoseFileIsGoneFindsNothing) {
    const auto file = Register("TavoEngine.Gone", "{C3}", "tavo-gone", "1.0.0.0");
    // The registration stays; with its file gone the lookup ends like that of an unknown ProgID.
    std::filesystem::remove(file);
    CVerInfo v;
    v.ClassName("TavoEngine.Gone");
    EXPECT_EQ(v.FileName(), "");
    EXPECT_EQ(v.FileVersion(), "");
}

}  // namespace
}  // namespace tavo

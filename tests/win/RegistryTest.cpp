/*
 * Exercises a store of keys and typed values kept in one file per hive. The fixture points the
 * machine and user folders into a temporary folder through environment variables, and the tests
 * write through Registry's static calls and read back. Calls answer with status codes, and
 * LastFailureReason holds the text behind a failure of the store itself. Transact runs several
 * steps as one: it keeps the writes of a callback that returns RegOk and drops them when the
 * callback fails or throws. The last test forks two writers to check that the hive can be shared
 * between processes.
 */
#include "win/Registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "testsupport/TempDir.h"

namespace tavo::win {
namespace {

using test::TempDir;

/// Points the machine and user hives at a fresh folder for one test.
class RegistryTest : public testing::Test {
  protected:
    void SetUp() override {
        oldMachine_ = std::getenv("TAVO_MACHINE_DIR");
        oldConfig_ = std::getenv("XDG_CONFIG_HOME");
        // Neither folder exists yet: the first write to a hive makes its folder. The variables are
        // looked up again on later calls, which lets tests below change the machine folder
        // halfway.
        setenv("TAVO_MACHINE_DIR", (dir_ / "machine").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    }
    void TearDown() override {
        setenv("TAVO_MACHINE_DIR", oldMachine_.c_str(), 1);
        setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
    }

    // Protected, since each TEST_F body is compiled into a class derived from the fixture and
    // reads this folder.
    TempDir dir_;

  private:
    std::string oldMachine_;
    std::string oldConfig_;
};

constexpr auto HKLM = Hive::LocalMachine;
const std::string Admin = "SOFTWARE\\TAVO\\Admin";

TEST_F(RegistryTest, KeepsEveryTypeOfValue) {
    ASSERT_EQ(Registry::SetValue(HKLM, Admin, RegData::String("Path", "C:\\TAVO\\Admin")), RegOk);
    // The bytes C3 A9 are one accented letter in UTF-8. The text must come back with %HOME% still
    // in it: the store keeps the type but expands nothing.
    ASSERT_EQ(Registry::SetValue(HKLM, Admin,
                                 RegData::String("Expand", "%HOME%/x\xc3\xa9", RegType::ExpandSZ)),
              RegOk);
    // The largest 32-bit number, which must come back as 4294967295 and not as -1.
    ASSERT_EQ(Registry::SetValue(HKLM, Admin, RegData::DWord("Max", 0xFFFFFFFFu)), RegOk);
    // The empty string in the middle must survive. A format that ends the list at the first empty
    // entry would give back only "a".
    ASSERT_EQ(Registry::SetValue(HKLM, Admin, RegData::Multi("List", {"a", "", "b c"})), RegOk);
    // Zero bytes at both ends show that the length is kept and that the data is not handled as
    // text ending at a zero.
    ASSERT_EQ(
        Registry::SetValue(HKLM, Admin, RegData::Bytes("Blob", RegType::Binary, {0, 1, 0xFF, 0})),
        RegOk);
    // A type number with no named constant used here is kept as it is, together with its eight raw
    // bytes.
    ASSERT_EQ(Registry::SetValue(
                  HKLM, Admin,
                  RegData::Bytes("QWord", static_cast<RegType>(11), {1, 2, 3, 4, 5, 6, 7, 8})),
              RegOk);
    // An empty name is the key's default value. It is a different thing from the value named
    // "Empty" below, whose text is empty.
    ASSERT_EQ(Registry::SetValue(HKLM, Admin, RegData::String("", "default")), RegOk);
    ASSERT_EQ(Registry::SetValue(HKLM, Admin, RegData::String("Empty", "")), RegOk);

    RegData d;
    ASSERT_EQ(Registry::QueryValue(HKLM, Admin, "Path", d), RegOk);
    EXPECT_EQ(d.type, RegType::SZ);
    EXPECT_EQ(d.text, "C:\\TAVO\\Admin");
    ASSERT_EQ(Registry::QueryValue(HKLM, Admin, "Expand", d), RegOk);
    EXPECT_EQ(d.type, RegType::ExpandSZ);
    EXPECT_EQ(d.text, "%HOME%/x\xc3\xa9");
    ASSERT_EQ(Registry::QueryValue(HKLM, Admin, "Max", d), RegOk);
    EXPECT_EQ(d.type, RegType::DWord);
    EXPECT_EQ(d.dword, 0xFFFFFFFFu);
    ASSERT_EQ(Registry::QueryValue(HKLM, Admin, "List", d), RegOk);
    EXPECT_EQ(d.type, RegType::MultiSZ);
    EXPECT_EQ(d.multi, (std::vector<std::string>{"a", "", "b c"}));
    ASSERT_EQ(Registry::QueryValue(HKLM, Admin, "Blob", d), RegOk);
    EXPECT_EQ(d.type, RegType::Binary);
    EXPECT_EQ(d.bytes, (std::vector<uint8_t>{0, 1, 0xFF, 0}));
    ASSERT_EQ(Registry::QueryValue(HKLM, Admin, "QWord", d), RegOk);
    EXPECT_EQ(static_cast<uint32_t>(d.type), 11u);
    EXPECT_EQ(d.bytes.size(), 8u);
    ASSERT_EQ(Registry::QueryValue(HKLM, Admin, "", d), RegOk);
    EXPECT_EQ(d.text, "default");
    // The same RegData serves all the reads and still holds "default" from the one before, so
    // reading an empty text has to overwrite it.
    ASSERT_EQ(Registry::QueryValue(HKLM, Admin, "Empty", d), RegOk);
    EXPECT_EQ(d.type, RegType::SZ);
    EXPECT_EQ(d.text, "");

    // A missing value and a missing key give the same status, so a caller cannot tell them apart
    // by it.
    EXPECT_EQ(Registry::QueryValue(HKLM, Admin, "Missing", d), RegFileNotFound);
    EXPECT_EQ(Registry::QueryValue(HKLM, Admin + "\\Missing", "Path", d), RegFileNotFound);
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheFirstCase) {
    ASSERT_EQ(Registry::SetValue(HKLM, "Software\\Tavo\\Admin", RegData::String("CipherKey", "k1")),
              RegOk);
    ASSERT_EQ(Registry::SetValue(HKLM, Admin, RegData::String("Other", "o")), RegOk);
    // The separators at the start and end of the path are ignored, so this reaches the key made
    // above and replaces the text of its first value.
    ASSERT_EQ(
        Registry::SetValue(HKLM, "\\software\\tavo\\ADMIN\\", RegData::String("CIPHERKEY", "k2")),
        RegOk);

    RegData d;
    ASSERT_EQ(Registry::QueryValue(HKLM, "SOFTWARE\\tavo\\admin", "cipherkey", d), RegOk);
    // The name keeps the spelling of the first write, "CipherKey", while the text is that of the
    // last.
    EXPECT_EQ(d.name, "CipherKey");
    EXPECT_EQ(d.text, "k2");

    // One key, not three; its name is the case first written.
    std::vector<std::string> keys;
    ASSERT_EQ(Registry::EnumKeys(HKLM, "SOFTWARE", keys), RegOk);
    EXPECT_EQ(keys, std::vector<std::string>{"Tavo"});
    std::vector<RegData> values;
    ASSERT_EQ(Registry::EnumValues(HKLM, Admin, values), RegOk);
    ASSERT_EQ(values.size(), 2u);  // the rewrite kept its place
    EXPECT_EQ(values[0].name, "CipherKey");
    EXPECT_EQ(values[1].name, "Other");

    // Subkeys come in the order of their names without regard to case, and
    // letters of the Western code page fold too.
    for (const char* name : {"beta", "Alpha", "gamma", "\xc3\x84rger"})
        ASSERT_EQ(Registry::CreateKey(HKLM, Admin + "\\Sources\\" + name), RegOk);
    // C3 84 and C3 A4 are the capital and small forms of one letter in UTF-8, so both spellings
    // must lead to the same key.
    EXPECT_TRUE(Registry::KeyExists(HKLM, Admin + "\\SOURCES\\\xc3\xa4RGER"));
    // Sources was never made by a call of its own: creating the first key below it made it too.
    // The list holds the names directly below the key, not whole paths. The accented name comes
    // after "gamma" because its first letter lies above the ASCII letters, not where a dictionary
    // would put it.
    ASSERT_EQ(Registry::EnumKeys(HKLM, Admin + "\\Sources", keys), RegOk);
    EXPECT_EQ(keys, (std::vector<std::string>{"Alpha", "beta", "gamma", "\xc3\x84rger"}));
}

TEST_F(RegistryTest, DeletesOnlyKeysWithoutSubkeys) {
    const std::string parent = Admin + "\\Web Data Sources";
    ASSERT_EQ(Registry::SetValue(HKLM, parent + "\\Billing", RegData::String("DSN", "db")), RegOk);
    ASSERT_EQ(Registry::SetValue(HKLM, parent, RegData::String("Count", "1")), RegOk);

    // Deletion does not reach down into subkeys: the parent is refused and Billing stays. Once
    // Billing is deleted on its own, the same call succeeds, even though the parent still holds
    // the value Count.
    EXPECT_EQ(Registry::DeleteKey(HKLM, parent), RegAccessDenied);
    EXPECT_TRUE(Registry::KeyExists(HKLM, parent + "\\Billing"));
    EXPECT_EQ(Registry::DeleteKey(HKLM, parent + "\\BILLING"), RegOk);
    EXPECT_FALSE(Registry::KeyExists(HKLM, parent + "\\Billing"));
    EXPECT_EQ(Registry::DeleteKey(HKLM, parent), RegOk);
    EXPECT_EQ(Registry::DeleteKey(HKLM, parent), RegFileNotFound);
    // The empty path stands for the root of the hive, which cannot be deleted.
    EXPECT_EQ(Registry::DeleteKey(HKLM, ""), RegAccessDenied);

    // The values went with the key.
    ASSERT_EQ(Registry::CreateKey(HKLM, parent), RegOk);
    std::vector<RegData> values;
    ASSERT_EQ(Registry::EnumValues(HKLM, parent, values), RegOk);
    EXPECT_TRUE(values.empty());

    // Count was 1 before the key was deleted. Making the key again must not bring it back.
    EXPECT_EQ(Registry::DeleteValue(HKLM, parent, "Count"), RegFileNotFound);
    ASSERT_EQ(Registry::SetValue(HKLM, parent, RegData::String("Count", "2")), RegOk);
    EXPECT_EQ(Registry::DeleteValue(HKLM, parent, "count"), RegOk);
    RegData d;
    EXPECT_EQ(Registry::QueryValue(HKLM, parent, "Count", d), RegFileNotFound);
}

TEST_F(RegistryTest, HivesAreSeparatePrivateFiles) {
    ASSERT_EQ(Registry::SetValue(Hive::CurrentUser, "SOFTWARE\\TAVO\\Admin\\FormSettings\\FMain",
                                 RegData::DWord("Left", 10)),
              RegOk);
    ASSERT_EQ(Registry::SetValue(Hive::ClassesRoot, "TavoAdminLib.CEncrypt",
                                 RegData::String("", "built-in")),
              RegOk);
    // The two writes above went to other hives and must not show here. This check and the next
    // have to come before the first write to the machine hive, which creates its file.
    EXPECT_FALSE(Registry::KeyExists(HKLM, "SOFTWARE"));
    EXPECT_FALSE(std::filesystem::exists(Registry::HivePath(HKLM)));  // reads create nothing
    ASSERT_EQ(Registry::SetValue(HKLM, Admin, RegData::String("InstallLocation", "/opt")), RegOk);

    // The user folder gets "tavo" added below the configuration folder, while the machine folder
    // is used exactly as the variable gives it.
    EXPECT_EQ(Registry::UserDir(), dir_ / "config" / "tavo");
    EXPECT_EQ(Registry::MachineDir(), dir_ / "machine");
    for (Hive hive : {Hive::LocalMachine, Hive::CurrentUser, Hive::ClassesRoot}) {
        auto path = Registry::HivePath(hive);
        SCOPED_TRACE(path.string());
        struct stat st {};
        // stat needs the file to exist, which holds because each of the three hives was written
        // above.
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // The mask leaves only the permission bits: 0600 lets the owner alone read and write the
        // file, and 0700 below lets the owner alone enter the folder.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        ASSERT_EQ(::stat(path.parent_path().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    // These two hives share the machine folder but are separate files.
    EXPECT_NE(Registry::HivePath(HKLM), Registry::HivePath(Hive::ClassesRoot));
    EXPECT_EQ(Registry::HivePath(HKLM).parent_path(),
              Registry::HivePath(Hive::ClassesRoot).parent_path());
}

// A hive kept as a symbolic link into a folder of settings: a write changes
// the file the link names, and the link stays.
TEST_F(RegistryTest, AHiveThatIsASymbolicLinkIsWrittenThroughIt) {
    for (Hive hive : {HKLM, Hive::CurrentUser}) {
        const auto path = Registry::HivePath(hive);
        SCOPED_TRACE(path.string());
        // This write creates the hive as a plain file, which is then moved to the settings folder
        // and replaced by a link to it.
        ASSERT_EQ(Registry::SetValue(hive, Admin, RegData::String("First", "1")), RegOk);
        const auto kept = dir_ / "settings" / path.filename();
        std::filesystem::create_directories(kept.parent_path());
        std::filesystem::rename(path, kept);
        std::filesystem::create_symlink(kept, path);

        ASSERT_EQ(Registry::SetValue(hive, Admin, RegData::String("Second", "2")), RegOk)
            << Registry::LastFailureReason();
        // A store that saved by renaming a new file over the path would have replaced the link
        // with a plain file.
        EXPECT_TRUE(std::filesystem::is_symlink(path));
        RegData d;
        ASSERT_EQ(Registry::QueryValue(hive, Admin, "First", d), RegOk);
        ASSERT_EQ(Registry::QueryValue(hive, Admin, "Second", d), RegOk);
        std::filesystem::remove(path);  // the link alone: the values live in the file it named
        // With the hive moved back, the settings folder must be empty. That also leaves it clean
        // for the next hive of the loop.
        std::filesystem::rename(kept, path);
        ASSERT_EQ(Registry::QueryValue(hive, Admin, "Second", d), RegOk);
        EXPECT_TRUE(std::filesystem::is_empty(kept.parent_path())) << "no journal is left";
    }
}

TEST_F(RegistryTest, HiveThatCannotBeMadeFailsWithoutThrowing) {
    // The machine folder would have to be made below a plain file.
    auto file = dir_.Write("plain", "not a folder");
    setenv("TAVO_MACHINE_DIR", (file / "machine").c_str(), 1);
    // Writes need the folder and report that it cannot be made. The reads below take a hive that
    // is not there as empty.
    EXPECT_EQ(Registry::SetValue(HKLM, Admin, RegData::String("A", "1")), RegCantOpen);
    EXPECT_EQ(Registry::CreateKey(HKLM, Admin), RegCantOpen);
    EXPECT_FALSE(Registry::KeyExists(HKLM, Admin));
    std::vector<std::string> keys;
    EXPECT_EQ(Registry::EnumKeys(HKLM, "", keys), RegOk);  // an empty hive
    EXPECT_TRUE(keys.empty());
}

TEST_F(RegistryTest, FailuresKeepTheStoresReason) {
    const auto file = dir_.Write("plain", "not a folder");
    setenv("TAVO_MACHINE_DIR", (file / "machine").c_str(), 1);
    EXPECT_EQ(Registry::SetValue(HKLM, Admin, RegData::String("A", "1")), RegCantOpen);
    // The reason is built from the hive's path, the folder that could not be made and the system's
    // text for the error.
    EXPECT_EQ(Registry::LastFailureReason(), Registry::HivePath(HKLM).string() + ": the folder '" +
                                                 (file / "machine").string() +
                                                 "' cannot be made: Not a directory");

    setenv("TAVO_MACHINE_DIR", (dir_ / "machine").c_str(), 1);
    ASSERT_EQ(Registry::SetValue(HKLM, Admin, RegData::String("A", "1")), RegOk);
    // The successful write has cleared the reason left by the failure above.
    EXPECT_EQ(Registry::LastFailureReason(), "");
    RegData d;
    // A value that is not there is an ordinary answer and no failure of the store, so the reason
    // stays empty.
    EXPECT_EQ(Registry::QueryValue(HKLM, Admin, "Missing", d), RegFileNotFound);
    EXPECT_EQ(Registry::LastFailureReason(), "");

    // A hive file that is no database: every call fails and says why.
    dir_.Write("machine/machine.hive", std::string(4096, 'x'));
    const std::string corrupt = Registry::HivePath(HKLM).string() + ": file is not a database";
    EXPECT_EQ(Registry::QueryValue(HKLM, Admin, "A", d), RegCantOpen);
    EXPECT_EQ(Registry::LastFailureReason(), corrupt);
    // The write fails like the read; the damaged file is not quietly replaced by a new hive.
    EXPECT_EQ(Registry::SetValue(HKLM, Admin, RegData::String("A", "2")), RegCantOpen);
    EXPECT_EQ(Registry::LastFailureReason(), corrupt);
}

TEST_F(RegistryTest, TransactWritesAllOrNothing) {
    ASSERT_EQ(Registry::SetValue(HKLM, Admin, RegData::String("Keep", "old")), RegOk);

    // The callback's result decides. Child was written a step earlier in the same batch, so
    // DeleteKey finds a subkey and is refused; its status becomes Transact's result and both
    // writes are undone.
    long rc = Registry::Transact(HKLM, [](Registry::Batch& b) {
        b.SetValue(Admin, RegData::String("Keep", "new"));
        b.SetValue(Admin + "\\Child", RegData::String("A", "1"));
        return b.DeleteKey(Admin);  // has a subkey: fails, so nothing stays
    });
    EXPECT_EQ(rc, RegAccessDenied);
    EXPECT_FALSE(Registry::KeyExists(HKLM, Admin + "\\Child"));
    RegData d;
    ASSERT_EQ(Registry::QueryValue(HKLM, Admin, "Keep", d), RegOk);
    EXPECT_EQ(d.text, "old");

    // The exception passes through Transact to the caller, with the write undone. The lambda names
    // its return type because it has no return statement to deduce one from.
    EXPECT_THROW(Registry::Transact(HKLM,
                                    [](Registry::Batch& b) -> long {
                                        b.SetValue(Admin, RegData::String("Keep", "thrown"));
                                        throw std::runtime_error("stop");
                                    }),
                 std::runtime_error);
    ASSERT_EQ(Registry::QueryValue(HKLM, Admin, "Keep", d), RegOk);
    EXPECT_EQ(d.text, "old");

    rc = Registry::Transact(HKLM, [](Registry::Batch& b) -> long {
        // A batch sees its own writes before they are committed.
        b.SetValue(Admin + "\\Child", RegData::String("A", "1"));
        RegData inside;
        // Names ignore case inside a batch as well: "\\child" and "a" find what was just written
        // as "\\Child" and "A".
        if (b.QueryValue(Admin + "\\child", "a", inside) != RegOk ||
            !b.KeyExists(Admin + "\\Child"))
            return RegFileNotFound;
        return b.SetValue(Admin, RegData::String("Keep", "new"));
    });
    EXPECT_EQ(rc, RegOk);
    ASSERT_EQ(Registry::QueryValue(HKLM, Admin, "Keep", d), RegOk);
    EXPECT_EQ(d.text, "new");
}

TEST(RegistryMachine, LocalNamesAreThisHost) {
    char host[256] = {};
    // The array starts as zeros and its last byte is held back, so the name ends with a zero even
    // if it fills the rest.
    ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
    std::string upper = host;
    // toupper is undefined for negative values, which a plain char may hold, hence the cast to
    // unsigned char first.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // An empty name, a dot, localhost in capitals and the host's own name all count as local, the
    // last also in capitals behind two backslashes.
    for (const std::string& name : {std::string(), std::string("."), std::string("LOCALHOST"),
                                    std::string(host), "\\\\" + upper})
        EXPECT_TRUE(Registry::IsLocalMachine(name)) << name;
    EXPECT_FALSE(Registry::IsLocalMachine("\\\\billing-server-that-is-not-here"));
}

/// Writes `count` values named prefix + i into one key, one call each.
int WriteValues(const std::string& prefix, int count) {
    // This runs in a forked child, where a failed GoogleTest check would not reach the parent, so
    // a failure is passed on as a result for the exit status.
    for (int i = 0; i < count; ++i) {
        if (Registry::SetValue(HKLM, Admin + "\\Shared",
                               RegData::String(prefix + std::to_string(i), std::to_string(i))) !=
            RegOk)
            return 1;
    }
    return 0;
}

TEST_F(RegistryTest, TwoProcessesWritingOneKeyLoseNothing) {
    constexpr int count = 1000;
    pid_t writers[2];
    const char* prefixes[2] = {"First", "Second"};
    for (int w = 0; w < 2; ++w) {
        // Both children inherit the variables set by SetUp and so write to the same hive file.
        writers[w] = ::fork();
        ASSERT_GE(writers[w], 0);
        // _exit ends the child here, so it neither goes on with the rest of the test nor runs the
        // exit handlers copied from the parent.
        if (writers[w] == 0) ::_exit(WriteValues(prefixes[w], count));
    }
    for (pid_t pid : writers) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    std::vector<RegData> values;
    ASSERT_EQ(Registry::EnumValues(HKLM, Admin + "\\Shared", values), RegOk);
    // Two writers with 1000 names each make 2000 values. An update lost between the processes
    // would leave fewer.
    ASSERT_EQ(values.size(), 2u * count);
    for (const char* prefix : prefixes) {
        for (int i = 0; i < count; ++i) {
            RegData d;
            ASSERT_EQ(Registry::QueryValue(HKLM, Admin + "\\Shared", prefix + std::to_string(i), d),
                      RegOk);
            EXPECT_EQ(d.text, std::to_string(i));
        }
    }
}

}  // namespace
}  // namespace tavo::win

#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

/// The registry store: one SQLite file per hive, typed values, key and value
/// names compared without regard to case and kept in the case first written.
/// Every call opens the hive file and closes it before it returns; writes are
/// transactions, so several processes can share a hive.
namespace tavo::win {

enum class Hive { LocalMachine, CurrentUser, ClassesRoot };

/// Registry value types (the Windows REG_* numbers).
enum class RegType : uint32_t {
    None = 0,
    SZ = 1,
    ExpandSZ = 2,
    Binary = 3,
    DWord = 4,
    MultiSZ = 7,
};

/// One value: its name ("" is the key's default value), type and data.
/// Text types keep UTF-8 text in `text` (MULTI_SZ: the strings in `multi`),
/// DWORD its number in `dword`, any other type its bytes in `bytes`.
struct RegData {
    std::string name;
    RegType type = RegType::None;
    std::string text;
    std::vector<std::string> multi;
    uint32_t dword = 0;
    std::vector<uint8_t> bytes;

    static RegData String(std::string name, std::string value, RegType t = RegType::SZ);
    static RegData DWord(std::string name, uint32_t value);
    static RegData Multi(std::string name, std::vector<std::string> values);
    static RegData Bytes(std::string name, RegType t, std::vector<uint8_t> bytes);
};

/// Windows error codes the store reports (0 is success).
enum RegError : long {
    RegOk = 0,
    RegFileNotFound = 2,  // key or value does not exist
    RegAccessDenied = 5,  // key has subkeys (leaf-only delete), or file not writable
    RegBadNetPath = 53,   // remote machine
    RegMoreData = 234,
    RegNoMoreItems = 259,
    RegCantOpen = 1011,  // the hive file could not be opened
};

class Registry {
  public:
    /// Folder of the machine hive: $TAVO_MACHINE_DIR, else /var/lib/tavo when
    /// writable, else $XDG_DATA_HOME/tavo/machine (~/.local/share/tavo/machine).
    static std::filesystem::path MachineDir();
    /// Creates `dir` and its missing parents with mode 0700, so the machine
    /// and user folders are private to the user whoever makes them first
    /// (hives, event log). An existing folder is left as it is. False with
    /// the errno value in `error` (and the folder in `failed`, when given)
    /// when one cannot be made.
    static bool MakePrivateFolder(const std::filesystem::path& dir, int& error,
                                  std::filesystem::path* failed = nullptr);
    /// Folder of the user hive: $TAVO_USER_DIR, else $XDG_CONFIG_HOME/tavo
    /// (~/.config/tavo).
    static std::filesystem::path UserDir();
    static std::filesystem::path HivePath(Hive hive);

    /// True when `machine` names this host: "", ".", "localhost", this host's
    /// name (any case, with or without leading backslashes).
    static bool IsLocalMachine(const std::string& machine);
    /// True when two key or value names name the same entry (letter case of
    /// ASCII and of the Western single-byte code page's letters ignored).
    static bool SameName(const std::string& a, const std::string& b);

    /// Key paths use "\" as separator; a leading or trailing "\" is ignored.
    static long CreateKey(Hive hive, const std::string& key);
    static bool KeyExists(Hive hive, const std::string& key);
    /// Deletes a key that has no subkeys (RegAccessDenied otherwise), with its values.
    static long DeleteKey(Hive hive, const std::string& key);
    /// Names of the direct subkeys, in the order of their names (case-insensitive).
    static long EnumKeys(Hive hive, const std::string& key, std::vector<std::string>& names);
    /// Values of the key in the order they were first written.
    static long EnumValues(Hive hive, const std::string& key, std::vector<RegData>& values);
    static long QueryValue(Hive hive, const std::string& key, const std::string& name,
                           RegData& out);
    /// Writes a value, creating the key (and its parents) when missing.
    static long SetValue(Hive hive, const std::string& key, const RegData& value);
    static long DeleteValue(Hive hive, const std::string& key, const std::string& name);

    /// A set of writes in one transaction of one hive: everything is written, or
    /// (when `work` returns non-zero or throws) nothing is.
    class Batch {
      public:
        virtual ~Batch() = default;
        virtual long CreateKey(const std::string& key) = 0;
        virtual bool KeyExists(const std::string& key) = 0;
        virtual long DeleteKey(const std::string& key) = 0;
        virtual long EnumKeys(const std::string& key, std::vector<std::string>& names) = 0;
        virtual long EnumValues(const std::string& key, std::vector<RegData>& values) = 0;
        virtual long QueryValue(const std::string& key, const std::string& name, RegData& out) = 0;
        virtual long SetValue(const std::string& key, const RegData& value) = 0;
        virtual long DeleteValue(const std::string& key, const std::string& name) = 0;
    };
    static long Transact(Hive hive, const std::function<long(Batch&)>& work);

    /// How many writes (of any hive) this process has committed so far. A
    /// caller that keeps values it read compares two counts to learn whether
    /// this process may have changed them since.
    static uint64_t CommittedWrites();

    /// Why the last call of this thread that opened a hive failed, as the
    /// store saw it: the hive file and SQLite's or the system's text (e.g.
    /// ".../machine.hive: database or disk is full"). "" after a success and
    /// after a failure that its code tells in full (a missing key or value, a
    /// key with subkeys).
    static std::string LastFailureReason();
};

}  // namespace tavo::win

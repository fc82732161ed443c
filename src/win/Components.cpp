/*
 * Keeps class registrations in the classes hive and works out the versions of a file. Register
 * writes the keys that Find later reads back, so both have to agree on the layout and on which
 * server subkey means which kind. FileVersion asks the registrations first and the file's name
 * second, and both ways end in ParseVersion. When a version lookup returns false, its output words
 * may hold a partly read version and are not to be used.
 */
#include "win/Components.h"

#include <system_error>
#include <vector>

#include "win/Registry.h"

namespace tavo::win {
namespace {

// Which of these two subkeys holds a path decides whether a class is built in or an external
// program.
constexpr const char* InProcServer = "InProcServer32";
constexpr const char* LocalServer = "LocalServer32";

std::string ClassKey(const std::string& classId) {
    return "CLSID\\" + classId;
}

/// The default or named text value of a key of the classes hive; "" when missing.
std::string ReadText(const std::string& key, const std::string& name = "") {
    RegData data;
    // A missing key, a failed read and a value that is not text all give "", so callers can treat
    // empty as not registered.
    if (Registry::QueryValue(Hive::ClassesRoot, key, name, data) != RegOk) return {};
    if (data.type != RegType::SZ && data.type != RegType::ExpandSZ) return {};
    return data.text;
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ec;
    // Compares the files themselves, not the spelling of the paths, so a link matches its target.
    // The error_code overload reports a missing file without throwing.
    bool same = std::filesystem::equivalent(a, b, ec);
    return !ec && same;
}

/// Versions registered for a class whose file is `file`.
bool RegisteredVersion(const std::filesystem::path& file, VersionWords& fileVersion,
                       VersionWords& productVersion) {
    std::vector<std::string> classIds;
    if (Registry::EnumKeys(Hive::ClassesRoot, "CLSID", classIds) != RegOk) return false;
    for (const auto& id : classIds) {
        const std::string key = ClassKey(id);
        std::string path = ReadText(key + "\\" + InProcServer);
        if (path.empty()) path = ReadText(key + "\\" + LocalServer);
        if (path.empty() || !SameFile(path, file)) continue;
        // A class without a readable file version is passed over, as another class may be
        // registered for the same file.
        if (!Components::ParseVersion(ReadText(key, "FileVersion"), fileVersion)) continue;
        if (!Components::ParseVersion(ReadText(key, "ProductVersion"), productVersion))
            productVersion = fileVersion;
        return true;
    }
    return false;
}

/// The numbers after ".so." in a shared library's file name.
bool SharedLibraryVersion(const std::filesystem::path& file, VersionWords& version) {
    const std::string name = file.filename().string();
    std::size_t at = name.find(".so.");
    // A plain "libname.so" has no numbers after it and gives no version.
    if (at == std::string::npos) return false;
    return Components::ParseVersion(name.substr(at + 4), version);
}

}  // namespace

long Components::Register(const Component& c) {
    const std::string key = ClassKey(c.classId);
    return Registry::Transact(Hive::ClassesRoot, [&](Registry::Batch& b) -> long {
        if (long rc = b.SetValue(c.progId + "\\CLSID", RegData::String("", c.classId))) return rc;
        // Both subkeys go before one is written. Find looks at InProcServer32 first, so a class
        // changed from built in to program would otherwise still be found as built in.
        for (const char* server : {InProcServer, LocalServer}) {
            if (b.KeyExists(key + "\\" + server)) {
                if (long rc = b.DeleteKey(key + "\\" + server)) return rc;
            }
        }
        const char* server = c.kind == ComponentKind::BuiltIn ? InProcServer : LocalServer;
        if (long rc = b.SetValue(key + "\\" + server, RegData::String("", c.file.string())))
            return rc;
        if (long rc = b.SetValue(key, RegData::String("FileVersion", c.fileVersion))) return rc;
        return b.SetValue(key, RegData::String("ProductVersion", c.productVersion));
    });
}

bool Components::Find(const std::string& progId, Component& out, std::string& error) {
    // Cleared first and filled only after the last check, so a failed lookup leaves an empty
    // component and no data of an earlier one.
    out = Component{};
    error.clear();
    const std::string classId = ReadText(progId + "\\CLSID");
    if (classId.empty()) {
        error = "The class '" + progId + "' is not registered.";
        return false;
    }
    const std::string key = ClassKey(classId);
    std::string file = ReadText(key + "\\" + InProcServer);
    ComponentKind kind = ComponentKind::BuiltIn;
    if (file.empty()) {
        file = ReadText(key + "\\" + LocalServer);
        kind = ComponentKind::Program;
    }
    if (file.empty()) {
        error = "The class '" + progId + "' has no implementation registered.";
        return false;
    }
    out.progId = progId;
    out.classId = classId;
    out.kind = kind;
    out.file = file;
    // Missing versions do not fail the lookup; their texts are then empty.
    out.fileVersion = ReadText(key, "FileVersion");
    out.productVersion = ReadText(key, "ProductVersion");
    return true;
}

bool Components::FileVersion(const std::filesystem::path& file, VersionWords& fileVersion,
                             VersionWords& productVersion) {
    fileVersion = {};
    productVersion = {};
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    // A registered version wins over the numbers in the file's name.
    if (RegisteredVersion(file, fileVersion, productVersion)) return true;
    if (!SharedLibraryVersion(file, fileVersion)) return false;
    productVersion = fileVersion;
    return true;
}

bool Components::ParseVersion(const std::string& text, VersionWords& words) {
    words = {};
    if (text.empty()) return false;
    std::size_t part = 0;
    uint32_t value = 0;
    bool digits = false;
    for (char ch : text) {
        if (ch == '.') {
            // Rejects an empty part, as in "1..2", and a fourth dot, which would start a fifth
            // part.
            if (!digits || part == 3) return false;
            words[part++] = static_cast<uint16_t>(value);
            value = 0;
            digits = false;
            continue;
        }
        if (ch < '0' || ch > '9') return false;
        value = value * 10 + static_cast<uint32_t>(ch - '0');
        // Checked after each digit, so value is at most 65535 before the next multiplication and
        // cannot overflow 32 bits.
        if (value > 0xFFFF) return false;
        digits = true;
    }
    // Rejects a trailing dot, as in "1.".
    if (!digits) return false;
    // The last part has no dot after it and is stored here: for "4.1.2200" the loop stores 4 and
    // 1, this line stores 2200, and the fourth word stays 0.
    words[part] = static_cast<uint16_t>(value);
    return true;
}

}  // namespace tavo::win

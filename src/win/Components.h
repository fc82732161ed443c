#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

/// The component registry: the classes hive maps a ProgID to the class that
/// implements it, either a class built into the library or an external
/// program, with the versions of its file.
///
/// Layout in the classes hive (the COM registration form):
///   <ProgID>\CLSID              default value: the class id
///   CLSID\<class id>\InProcServer32  default value: the library file of a built-in class
///   CLSID\<class id>\LocalServer32   default value: the program of an external class
///   CLSID\<class id>            values "FileVersion" and "ProductVersion" ("4.1.2200.0")
namespace tavo::win {

enum class ComponentKind { BuiltIn, Program };

/// Four version words, most significant first.
using VersionWords = std::array<uint16_t, 4>;

struct Component {
    std::string progId;
    std::string classId;
    ComponentKind kind = ComponentKind::BuiltIn;
    std::filesystem::path file;
    std::string fileVersion;
    std::string productVersion;
};

class Components {
  public:
    /// Writes the registration of `component` in one transaction, replacing
    /// an earlier one of the same ProgID. Returns 0 or the store's error code.
    static long Register(const Component& component);

    /// Looks up a ProgID. False with "The class '<ProgID>' is not registered."
    /// when the hive has no class id for it, or "The class '<ProgID>' has no
    /// implementation registered." when its class names no file or program.
    static bool Find(const std::string& progId, Component& out, std::string& error);

    /// The versions of a file: those registered for a class whose file it is,
    /// else the numbers of a versioned shared-library name
    /// ("libname.so.4.1.2200" gives 4.1.2200.0 for both). False when the file
    /// does not exist or has neither.
    static bool FileVersion(const std::filesystem::path& file, VersionWords& fileVersion,
                            VersionWords& productVersion);

    /// Reads "a.b.c.d" (fewer parts count as 0, each part below 65536). False
    /// for any other text.
    static bool ParseVersion(const std::string& text, VersionWords& words);
};

}  // namespace tavo::win

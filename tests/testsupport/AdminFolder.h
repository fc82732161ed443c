#pragma once

#include <algorithm>
#include <filesystem>
#include <string>

namespace tavo::test {

/// The shipped administration folder of the source tree (product/Admin).
inline std::filesystem::path ShippedAdminFolder() {
    return std::filesystem::path(TAVO_SOURCE_DIR) / "product/Admin";
}

/// The version of the newest upgrade step shipped in the definition folder
/// (the "<NNN.NNN>" of its TAVOUpg_<NNN.NNN>.xml), which a new or fully
/// upgraded database records.
inline std::string NewestDatabaseVersion() {
    std::string newest;
    for (const auto& entry :
         std::filesystem::directory_iterator(ShippedAdminFolder() / "DBObjects/Standard")) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("TAVOUpg_", 0) == 0 && entry.path().extension() == ".xml")
            newest = std::max(newest, entry.path().stem().string().substr(8));
    }
    return newest;
}

/// Makes a folder the current folder while it lives, as tavo-admin makes the
/// administration folder its current folder, so the library finds the
/// definition and format files below it; the previous one comes back after.
class InFolder {
  public:
    explicit InFolder(const std::filesystem::path& folder = ShippedAdminFolder())
        : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(folder);
    }
    ~InFolder() {
        std::error_code ec;
        std::filesystem::current_path(previous_, ec);
    }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

  private:
    std::filesystem::path previous_;
};

}  // namespace tavo::test

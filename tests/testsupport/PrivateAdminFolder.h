#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <system_error>

#include "testsupport/AdminFolder.h"
#include "testsupport/TempDir.h"

namespace tavo::test {

/// A private administration folder, the current folder while it lives: a
/// temporary folder whose entries lead to those of the shipped one, so the
/// library finds its definition, format and defaults files there, while
/// what it makes in the current folder (the default archive folder
/// "Archive/<database>" among them) stays in the test's temporary folder,
/// never in the source tree.
class PrivateAdminFolder {
  public:
    PrivateAdminFolder() {
        for (const auto& entry : std::filesystem::directory_iterator(ShippedAdminFolder())) {
            std::error_code ec;
            std::filesystem::create_directory_symlink(entry.path(),
                                                      folder_ / entry.path().filename(), ec);
            EXPECT_FALSE(ec) << entry.path() << ": " << ec.message();
        }
        in_.emplace(folder_.path());
    }
    PrivateAdminFolder(const PrivateAdminFolder&) = delete;
    PrivateAdminFolder& operator=(const PrivateAdminFolder&) = delete;

    const std::filesystem::path& path() const { return folder_.path(); }

  private:
    TempDir folder_;
    std::optional<InFolder> in_;
};

}  // namespace tavo::test

#pragma once

#include <filesystem>
#include <string>

#include "shell/CStartupStep.h"

namespace tavo {

/// The two start-up steps that keep the product's custom files of a report
/// engine inside that engine's installation: when the engine's registry value
/// "CommonFiles" names its folder, every file of the product's folder tree
/// (below the installation folder) that is new or changed (size or write
/// time) is copied into the folder above it, with the missing folders created
/// and the source's access and write times. Nothing to copy to or from: True.
class CStartupCopyCrystalFiles : public CStartupStep {
  public:
    /// The folder above the one that `commonFiles` names, ending in "/" ("\"
    /// counts as a separator too).
    static std::string DestinationOf(const std::string& commonFiles);

    /// Copies the new and changed files of `source` into `destination`, depth
    /// first; False with the reason in LastErrorMessage.
    bool CopyFolderTree(const std::filesystem::path& source,
                        const std::filesystem::path& destination);

  protected:
    CStartupCopyCrystalFiles(std::string displayMessage, std::string registryKey,
                             std::string sourceFolder)
        : CStartupStep(std::move(displayMessage), /*usesConnection=*/false),
          registryKey_(std::move(registryKey)),
          sourceFolder_(std::move(sourceFolder)) {}
    bool Run() override;

  private:
    bool FilesAreSame(const std::filesystem::path& source, const std::filesystem::path& target);
    bool CopyFileWithTimes(const std::filesystem::path& source,
                           const std::filesystem::path& target);
    bool CreateFolderPath(const std::filesystem::path& folder);

    std::string registryKey_;
    std::string sourceFolder_;
};

/// "Copy custom Crystal 9 files".
class CStartupCopyCrystal9Files : public CStartupCopyCrystalFiles {
  public:
    CStartupCopyCrystal9Files()
        : CStartupCopyCrystalFiles("Copy custom Crystal 9 files",
                                   "SOFTWARE\\Crystal Decisions\\9.0\\Crystal Reports",
                                   "Server/Web/Crystal9Files") {}
};

/// "Copy custom Crystal 10 files".
class CStartupCopyCrystal10Files : public CStartupCopyCrystalFiles {
  public:
    CStartupCopyCrystal10Files()
        : CStartupCopyCrystalFiles("Copy custom Crystal 10 files",
                                   "SOFTWARE\\Crystal Decisions\\10.0\\Crystal Reports",
                                   "Server/Web/Crystal10Files") {}
};

}  // namespace tavo

#pragma once

#include <filesystem>
#include <functional>
#include <string>

#include "schema/IWebReportsVersion.h"
#include "shell/CStartupStep.h"

namespace tavo {

/// The second start-up step: when the open database has its option table but
/// no web report release ("CrystalRelease") yet, or when ForceAsk is set, asks
/// which reports the web site uses ("85", "90", "10" or "RS"), stores the
/// release ("RS" as "85") and points the three report folders to the matching
/// folder tree beside the administration folder, all in one save; a save
/// that fails ends the step with "Unable to save configuration settings: "
/// and the reason. The database initialisation uses it as its chooser
/// (Choose asks even when a release is recorded).
class CStartupSetCrystalVersion : public CStartupStep, public IWebReportsVersion {
  public:
    /// Asks the administrator and gives the chosen code.
    using Chooser = std::function<std::string()>;

    explicit CStartupSetCrystalVersion(Chooser chooser)
        : CStartupStep("Configuring web reports version", /*usesConnection=*/true),
          chooser_(std::move(chooser)) {}

    /// The code chosen during the last Startup; "" until the step has asked.
    const std::string& ReportVersion() const { return reportVersion_; }
    bool ForceAsk() const { return forceAsk_; }
    void ForceAsk(bool force) { forceAsk_ = force; }

    /// "DB2", "ORA", "SQL" for EDBType 1, 2, 3; "UNK" for any other.
    static std::string DatabaseCode(long dbType);
    /// The report folder tree of a code: "Reports85", "ReportsMSRS", or
    /// "Reports" + database code for "90" and "10"; "" for another code.
    static std::string FolderTree(const std::string& code, const std::string& databaseCode);
    /// The parent of `currentFolder` + "/Server/" (the folder itself when it
    /// is the root).
    static std::filesystem::path BaseFolder(const std::filesystem::path& currentFolder);

    /// Startup with ForceAsk set; the chosen code (or "") and the step's error.
    bool Choose(std::string& ReportVersion, std::string& Error) override;

  protected:
    bool Run() override;

  private:
    Chooser chooser_;
    bool forceAsk_ = false;
    std::string reportVersion_;
};

}  // namespace tavo

#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shell/CStartupStep.h"

namespace tavo {

/// The first start-up step: when the open database has its configuration
/// table and upgrade steps newer than its version exist, asks whether to
/// upgrade now and on Yes opens the Database Upgrade window. A database that
/// holds none of the product's tables is offered the Database Initialization
/// window the same way. A database whose
/// initialisation did not finish (product tables without a recorded version)
/// fails the step with the text that says how to finish it, and one that
/// cannot be read (a damaged file) fails it naming the database and the
/// reason; apart from those and a missing reference it returns True.
class CStartupDbUpgrade : public CStartupStep {
  public:
    /// Opens the Database Upgrade window modally on the two references.
    using UpgradeWindow = std::function<void(const std::shared_ptr<ado::Connection>&,
                                             const std::shared_ptr<CConfigSettings>&)>;

    /// Without a window, a Yes shows "This window is not available in this build.".
    explicit CStartupDbUpgrade(UpgradeWindow window = {})
        : CStartupStep("Checking for database upgrade", /*usesConnection=*/true),
          window_(std::move(window)) {}

    /// The window a Yes to the upgrade opens from now on.
    void SetUpgradeWindow(UpgradeWindow window) { window_ = std::move(window); }
    /// The Database Initialization window (modal, on the main window's
    /// connection and configuration) that a Yes to the initialisation opens;
    /// without one a Yes shows "This window is not available in this build.".
    void SetInitializeWindow(std::function<void()> window) {
        initializeWindow_ = std::move(window);
    }
    /// True after a run that found the database not completely initialised:
    /// the steps after this one have nothing to work on, and are not run.
    bool StopsStartup() const { return stopsStartup_; }

  protected:
    bool Run() override;

  private:
    /// The database as the driver names it (the file of an SQLite database),
    /// with "The database" in front; "The database" when the driver names none.
    std::string DatabaseText() const;
    void OfferUpgrade();
    void OfferInitialization();

    UpgradeWindow window_;
    std::function<void()> initializeWindow_;
    bool stopsStartup_ = false;
};

}  // namespace tavo

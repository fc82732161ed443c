#pragma once

#include <memory>
#include <string>

#include "shell/IStartupProcess.h"

namespace tavo {

/// What every start-up step holds: the two references, its display text and
/// the last error. Startup empties the error, checks the references the step
/// needs and runs Run.
class CStartupStep : public IStartupProcess {
  public:
    static constexpr const char* NoConnectionText = "ADO Connection has not been set";
    static constexpr const char* NoSettingsText = "Config Settings has not been set";

    void AdoConnectionRef(std::shared_ptr<ado::Connection> connection) override {
        connection_ = std::move(connection);
    }
    void ConfigSettingsRef(std::shared_ptr<CConfigSettings> settings) override {
        settings_ = std::move(settings);
    }
    std::string DisplayMessage() const override { return displayMessage_; }
    std::string LastErrorMessage() const override { return lastErrorMessage_; }
    bool Startup() override;

  protected:
    CStartupStep(std::string displayMessage, bool usesConnection)
        : displayMessage_(std::move(displayMessage)), usesConnection_(usesConnection) {}
    /// The step's work, with its references checked; True exactly when
    /// LastErrorMessage stays "".
    virtual bool Run() = 0;

    std::shared_ptr<ado::Connection> connection_;
    std::shared_ptr<CConfigSettings> settings_;
    std::string lastErrorMessage_;

  private:
    std::string displayMessage_;
    bool usesConnection_;
};

}  // namespace tavo

#pragma once

#include <memory>
#include <string>

namespace tavo {
namespace ado {
class Connection;
}
class CConfigSettings;

/// One step that the main window runs after every successful connection. The
/// runner creates a new step for every run, sets the connection and then the
/// configuration object, reads DisplayMessage, calls Startup once and
/// releases the step. A step never closes the connection.
class IStartupProcess {
  public:
    virtual ~IStartupProcess() = default;

    /// The main window's open connection.
    virtual void AdoConnectionRef(std::shared_ptr<ado::Connection> connection) = 0;
    /// The main window's configuration object, which the step may change.
    virtual void ConfigSettingsRef(std::shared_ptr<CConfigSettings> settings) = 0;
    /// A fixed text naming the step, shown while it runs.
    virtual std::string DisplayMessage() const = 0;
    /// Why the last Startup failed; "" after one that succeeded.
    virtual std::string LastErrorMessage() const = 0;
    /// Runs the step once: True exactly when LastErrorMessage is "" at the
    /// end. A missing reference gives "ADO Connection has not been set" or
    /// "Config Settings has not been set"; a precondition that does not hold
    /// (no open connection, not the product concerned) gives True. False
    /// alone does not stop the start-up; the database check stops it when it
    /// finds a database that is not completely initialised.
    virtual bool Startup() = 0;
};

}  // namespace tavo

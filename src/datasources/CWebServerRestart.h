#pragma once

#include <string>

#include "utilities/CServiceControl.h"

namespace tavo {

/// The services the restart works on: one service at a time, chosen by name,
/// as CServiceControl offers them.
class IRestartServices {
  public:
    virtual ~IRestartServices() = default;
    virtual void MachineName(const std::string& name) = 0;
    virtual void ServiceName(const std::string& name) = 0;
    virtual bool RefreshServiceStatus() = 0;
    virtual bool ServiceExists() const = 0;
    virtual bool IsRunning() const = 0;
    virtual std::string DisplayName() const = 0;
    virtual long ServiceDependentsCount() const = 0;
    /// The 1-based dependent's name.
    virtual std::string ServiceDependentsServiceName(long index) const = 0;
    virtual bool ServiceStart() = 0;
    virtual bool ServiceStop() = 0;
    virtual std::string LastErrorMessage() const = 0;
};

/// The real services: systemd units through CServiceControl.
class CRestartServices : public IRestartServices {
  public:
    void MachineName(const std::string& name) override { control_.MachineName(name); }
    void ServiceName(const std::string& name) override { control_.ServiceName(name); }
    bool RefreshServiceStatus() override { return control_.RefreshServiceStatus(); }
    bool ServiceExists() const override { return control_.ServiceExists(); }
    bool IsRunning() const override { return control_.IsRunning(); }
    std::string DisplayName() const override { return control_.DisplayName(); }
    long ServiceDependentsCount() const override { return control_.ServiceDependentsCount(); }
    std::string ServiceDependentsServiceName(long index) const override {
        return control_.ServiceDependentsServiceName(index);
    }
    bool ServiceStart() override { return control_.ServiceStart(); }
    bool ServiceStop() override { return control_.ServiceStop(); }
    std::string LastErrorMessage() const override { return control_.LastErrorMessage(); }

  private:
    CServiceControl control_;
};

/// What the restart shows while it runs.
class IRestartProgress {
  public:
    virtual ~IRestartProgress() = default;
    virtual void ProgressMaximum(int maximum) = 0;
    virtual void ProgressValue(int value) = 0;
    virtual void Status(const std::string& text) = 0;
    /// Lets the window handle pending messages after a stop or a start.
    virtual void Yield() = 0;
};

/// The restart of the web server of a machine: the services that depend on
/// the web server's administration service are stopped in their listed
/// order, the administration service is stopped and started, and the
/// dependents are started again in reverse order: those this run stopped,
/// and the web publishing service whether or not it ran before. Progress runs
/// to 2 x (dependents + 1). A failed stop or start ends the run: what is
/// stopped stays stopped.
class CWebServerRestart {
  public:
    /// Machine-hive values under SOFTWARE\TAVO\Admin naming the services.
    static constexpr const char* AdminServiceValue = "WebServerService";
    static constexpr const char* DefaultAdminService = "apache2.service";
    static constexpr const char* PublishingServiceValue = "WebPublishingService";
    static constexpr const char* DefaultPublishingService = "W3SVC";
    static constexpr const char* EventLogHint =
        "Please see the Windows Event Log for more information.";

    /// The administration service (the value, else "apache2.service") and
    /// the dependent that is always started at the end (else "W3SVC").
    static std::string AdminServiceName();
    static std::string PublishingServiceName();

    CWebServerRestart(IRestartServices& services, IRestartProgress& progress)
        : services_(services), progress_(progress) {}

    /// Runs the restart on `machine` ("(LOCAL)" or "LOCAL" in any case is
    /// this machine). False after a failed stop or start, with FailureTitle
    /// "Stop Service" or "Start Service" and FailureMessage the service's
    /// error text, two line breaks and EventLogHint. The status ends "Ready.".
    bool Run(const std::string& machine);

    const std::string& FailureTitle() const { return failureTitle_; }
    const std::string& FailureMessage() const { return failureMessage_; }

  private:
    bool Fail(const char* title);

    IRestartServices& services_;
    IRestartProgress& progress_;
    std::string failureTitle_;
    std::string failureMessage_;
};

}  // namespace tavo

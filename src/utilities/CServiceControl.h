#pragma once

#include <map>
#include <string>
#include <vector>

namespace tavo {

/// Inspects, starts and stops one service of this machine's service manager
/// (systemd, through the `systemctl` program found on PATH, started without a
/// shell). States: 1 stopped (inactive or failed), 2 start pending
/// (activating), 3 stop pending (deactivating), 4 running (active).
/// Members return false and leave the reason in LastErrorMessage; where systemd
/// is not running every operation fails with systemctl's own explanation.
/// Waits for a start or stop end after MaxWaitMilliseconds of the host clock.
class CServiceControl {
  public:
    static constexpr double PollMilliseconds = 100;
    static constexpr double MaxWaitMilliseconds = 120000;

    const std::string& LastErrorMessage() const { return lastError_; }
    bool AutoStart() const { return autoStart_; }
    const std::string& DisplayName() const { return displayName_; }
    /// "LOCAL" or "(LOCAL)" in any case stores "" (this machine).
    void MachineName(const std::string& value);
    const std::string& MachineName() const { return machineName_; }
    long ServiceDependentsCount() const { return static_cast<long>(dependents_.size()); }
    /// The Index-th (1-based) dependent; "" outside 1..count.
    std::string ServiceDependentsServiceName(long Index) const;
    bool ServiceExists() const { return serviceExists_; }
    void ServiceName(const std::string& value) { serviceName_ = value; }
    const std::string& ServiceName() const { return serviceName_; }
    const std::string& ServicePath() const { return servicePath_; }
    /// The status sentence of the last refresh, or LastErrorMessage when none.
    const std::string& ServiceStatus() const;
    /// True when the last refresh found the service running.
    bool IsRunning() const;

    /// Reads the state, display name, program, start type and dependents
    /// (the units that require or want this one).
    bool RefreshServiceStatus();
    /// Enables (starts at boot) or disables the service.
    bool ServiceSetAutoStart(bool OnFlag);
    /// Starts the service and waits while it is starting; true when running.
    bool ServiceStart();
    /// Stops the service and waits while it is stopping; true when stopped.
    bool ServiceStop();

    /// The status sentence of a state number.
    static std::string StatusText(int state);

  private:
    using Properties = std::map<std::string, std::string>;
    bool Open(Properties& props, const char* properties, bool& missing);
    bool Request(const char* verb, const std::string& refusedPrefix);
    int WaitWhile(int pending, const std::string& prefix, const char* tooLong);

    std::string machineName_;
    std::string serviceName_;
    std::string displayName_;
    std::string servicePath_;
    bool autoStart_ = false;
    bool serviceExists_ = false;
    std::string status_;
    std::vector<std::string> dependents_;
    std::string lastError_;
};

}  // namespace tavo

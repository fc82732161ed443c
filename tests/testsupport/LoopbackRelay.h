#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tavo::test {

/// A relay between a TCP port of the loopback address and a Unix socket, in
/// a process of its own, as a connection to a database server over the
/// network passes through a proxy on another host: each connection accepted
/// on 127.0.0.1:Port() is forwarded to a new connection to the socket, in
/// both directions. A side that ends its connection ends the other side's
/// once what it sent has been forwarded.
///
/// Paused, the relay is stopped (SIGSTOP), as a hung proxy or server host
/// is: the system still takes the bytes sent to it and accepts new
/// connections, but nothing is forwarded and nothing comes back until
/// Resume.
///
/// Gone down, it stands for a server that was shut down: every connection
/// it forwards ends at once, and each new one is ended as soon as it is
/// accepted, until it comes up again (a server started again). Tests use it
/// for a restart of the server, which the test cluster, shared by the tests
/// that run beside them, cannot undergo.
class LoopbackRelay {
  public:
    /// Starts the relay to the Unix socket `socketPath` on an ephemeral port
    /// of 127.0.0.1; a test assertion fails when it cannot.
    explicit LoopbackRelay(std::string socketPath);
    /// Ends the relay and every connection it forwards.
    ~LoopbackRelay();
    LoopbackRelay(const LoopbackRelay&) = delete;
    LoopbackRelay& operator=(const LoopbackRelay&) = delete;

    /// The port it listens on (0 when it did not start).
    int Port() const { return port_; }
    /// Stops the relay; returns once it is stopped. It goes on by itself
    /// after `atMost`, so that a test whose wait nothing else ends fails
    /// instead of hanging.
    void Pause(std::chrono::seconds atMost = std::chrono::seconds(60));
    /// Lets it go on, forwarding first what was sent meanwhile.
    void Resume();
    /// The seconds since Pause last stopped it (0 before any Pause): how
    /// long a client has waited for it.
    double SecondsSincePause() const;
    /// Ends every connection it forwards and ends each new one at once, until
    /// `ComeUp`; returns once the connections are ended. Not while paused.
    void GoDown();
    /// Forwards new connections again; returns once it does.
    void ComeUp();

    /// The Unix socket of the test PostgreSQL server (scripts/test-env), ""
    /// when it is not there.
    static std::string TestServerSocket();

  private:
    /// Ends the thread that would let the relay go on.
    void EndTimer();
    /// Sends `command` to the relay's process and waits for its answer.
    void Command(char command);

    int port_ = 0;
    pid_t pid_ = -1;
    /// This side of the relay's control channel.
    int control_ = -1;
    mutable std::mutex mutex_;
    std::condition_variable resumed_;
    bool paused_ = false;
    std::optional<std::chrono::steady_clock::time_point> pausedAt_;  // the last Pause
    std::thread timer_;
};

}  // namespace tavo::test

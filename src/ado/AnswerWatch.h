#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace tavo::ado {

class Errors;

/// What a statement's wait for the server's answer may last before the
/// watch ends it: its time-out (0: no limit), after a wait for another
/// program's lock of up to `lockWaitSeconds` that the server ends itself,
/// and AnswerWatch::kMarginSeconds.
struct AnswerWait {
    long timeoutSeconds = 0;
    long lockWaitSeconds = 0;
};

/// Bounds the wait of a statement for the server's answer on a connection
/// whose socket it knows. The driver sends the statement's time-out to the
/// server, which ends a statement that runs longer; but a server (or a host
/// or router on the way) that stops answering altogether leaves the driver
/// waiting on the socket for ever. When a watched wait lasts longer than the
/// time-out and kMarginSeconds, the watch shuts the socket down: the driver's
/// wait ends with a failure and the connection is gone (the server rolls back
/// the transaction it held open once it learns). Private to the layer.
class AnswerWatch {
  public:
    /// What a wait may last beyond its time-out before the watch ends it: the
    /// server's own end of a statement that ran out of time comes back in
    /// less.
    static constexpr long kMarginSeconds = 5;

    /// The sockets the process has open, by their inode.
    using Sockets = std::map<ino_t, int>;
    static Sockets OpenSockets();
    /// A watch of the one socket in `after` that is not in `before`; null
    /// when there is not exactly one such.
    static std::shared_ptr<AnswerWatch> OfNewSocket(const Sockets& before, const Sockets& after);

    AnswerWatch(int fd, ino_t inode);
    ~AnswerWatch();
    AnswerWatch(const AnswerWatch&) = delete;
    AnswerWatch& operator=(const AnswerWatch&) = delete;

    /// Starts watching a wait that may last `timeoutSeconds` (0 or less: no
    /// limit, nothing is watched), after a wait for another program's lock
    /// of up to `lockWaitSeconds` that the server ends itself. Waits do not
    /// overlap.
    void Start(long timeoutSeconds, long lockWaitSeconds = 0);
    void Start(const AnswerWait& wait) { Start(wait.timeoutSeconds, wait.lockWaitSeconds); }
    /// Ends the wait Start began; true when the watch ended it by shutting
    /// the socket down.
    bool Stop();
    /// True once the watch has shut the socket down.
    bool Closed() const { return closed_.load(); }
    /// Adds the failure record of the wait the watch ended (UnansweredText of
    /// its time-out and lock wait).
    void AddRecord(const std::string& driver, Errors& errors) const;
    /// The text of a wait with the time-out `timeoutSeconds` (after a lock
    /// wait of `lockWaitSeconds`) that the watch ended: how long it waited,
    /// named by the time-out the user set, "The database server did not
    /// answer within 7 seconds (the time-out of 2 seconds and 5 more)."; with
    /// a lock wait, "... within 13 seconds (a wait of 4 seconds for another
    /// program's lock, the time-out of 4 seconds and 5 more)."
    static std::string UnansweredText(long timeoutSeconds, long lockWaitSeconds = 0);
    /// True when `text` is an UnansweredText, whatever its time-out.
    static bool IsUnansweredText(const std::string& text);
    /// True when `text` holds an UnansweredText anywhere (a message that
    /// shows such a failure).
    static bool ShowsUnansweredText(const std::string& text);
    /// Leaves out of the records of a wait the watch ended libpq's that says
    /// the server closed the connection, probably terminating abnormally:
    /// the watch closed it, and the server may be running.
    static void DropUntrueRecords(Errors& errors);

  private:
    using Clock = std::chrono::steady_clock;
    void Run();
    /// Shuts the socket down when it is still the one watched.
    void ShutDown();

    const int fd_;
    const ino_t inode_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Clock::time_point> deadline_;             // of the wait being watched
    long timeoutSeconds_ = 0;                               // its time-out
    long lockWaitSeconds_ = 0;                              // and its lock wait
    unsigned long wait_ = 0;                                // the number of the last wait started
    unsigned long endedWait_ = 0;                           // the wait the watch ended (0 for none)
    Clock::time_point wakesAt_ = Clock::time_point::max();  // when the thread looks again
    bool stop_ = false;
    std::atomic<bool> closed_{false};
    std::atomic<long> endedTimeout_{0};   // the time-out of the wait the watch ended
    std::atomic<long> endedLockWait_{0};  // and its lock wait
    std::thread thread_;
};

}  // namespace tavo::ado

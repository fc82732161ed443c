#pragma once

#include <functional>

namespace tavo::ado {

/// One wait for other programs' locks that every statement a thread runs on
/// an SQLite database shares while the object lives, whichever connection
/// runs it: a piece of work made of many reads (a start-up) waits for
/// another program's lock once in all, not once per statement.
///
/// Once `Limit` has set the wait, a statement that meets another program's
/// lock outside a transaction (and a COMMIT) waits in slices of at most
/// `kSliceMs`; between the slices `serve` runs on this thread (it serves the
/// windows) and the statement runs again. The slices that ended on the lock
/// count against the wait; when it is used up, or `serve` answers False, the
/// statement fails with the lock's error and the wait is `Spent`: every
/// later statement fails at once when it meets a lock. A statement inside a
/// transaction waits what is left of the wait at one go (it cannot run
/// again). Statements that run with slices of their caller's own
/// (Connection::AsyncLockWaitSlice) and other products are not concerned.
///
/// Objects nest: the innermost one of the thread is the one in force, and
/// `Pause` lets a piece of work that is not the one waited for (a window the
/// user works in) run with the databases' own waits.
class SharedLockWait {
  public:
    /// The longest a statement waits at one go before `serve` runs.
    static constexpr long kSliceMs = 100;

    /// `serve` runs between two slices of a wait; False ends the wait at
    /// once (the work is abandoned).
    explicit SharedLockWait(std::function<bool()> serve);
    ~SharedLockWait();
    SharedLockWait(const SharedLockWait&) = delete;
    SharedLockWait& operator=(const SharedLockWait&) = delete;

    /// The wait in all, in milliseconds; -1 (as made) leaves each statement
    /// the database's own wait.
    void Limit(long milliseconds);
    long Limit() const { return limitMs_; }
    bool Limited() const { return limitMs_ >= 0; }

    /// True once a statement gave up the wait: used up, or ended by `serve`.
    bool Spent() const { return spent_; }
    /// True when `serve` ended the wait.
    bool Abandoned() const { return abandoned_; }
    /// What is left of the wait, in milliseconds (0 once spent).
    long LeftMs() const;

    /// The wait in force on this thread; nullptr when none is (or a Pause is).
    static SharedLockWait* Current();

    /// What the shared waits of this process have waited since it started,
    /// for whoever checks that a piece of work waited once in all (the
    /// host's unattended run says it): `waits` counts the objects under
    /// which a statement met another program's lock, `waitedMs` the
    /// milliseconds that their statements waited for it, as `Waited` was told.
    struct Tally {
        long waits = 0;
        long long waitedMs = 0;
    };
    static Tally InAll();

    /// Called by the provider when an attempt of a statement gave up after
    /// waiting `milliseconds` for another program's lock: counts them and,
    /// for a statement that may run `again` while some of the wait is left,
    /// serves the windows. True when the statement is to run again; False
    /// when it fails now (the wait is spent when nothing of it is left).
    bool Waited(long milliseconds, bool again);

    /// No wait in force on this thread while the object lives.
    class Pause {
      public:
        Pause();
        ~Pause();
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;

      private:
        SharedLockWait* paused_;
    };

  private:
    std::function<bool()> serve_;
    SharedLockWait* outer_;
    long limitMs_ = -1;
    long waitedMs_ = 0;
    bool metLock_ = false;
    bool spent_ = false;
    bool abandoned_ = false;
};

}  // namespace tavo::ado

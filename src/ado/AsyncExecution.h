#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "Connection.h"
#include "Errors.h"

namespace tavo::ado {

/// One statement running on a worker thread for Connection::Execute with
/// adAsyncExecute. The worker fills `result` and `errors`; the owner reads
/// them only after Finished() is true. Private to the layer.
class AsyncExecution {
  public:
    /// Work of the worker: fills the errors it is given, returns the outcome
    /// (without Records) and leaves the fetched rows, if any, in the cursor.
    using Work = std::function<ExecuteResult(Errors&, std::unique_ptr<IProviderCursor>&)>;

    /// Starts `work` on a worker thread.
    explicit AsyncExecution(Work work);
    /// Waits for the worker.
    ~AsyncExecution();
    AsyncExecution(const AsyncExecution&) = delete;
    AsyncExecution& operator=(const AsyncExecution&) = delete;

    bool Finished() const { return finished_.load(std::memory_order_acquire); }
    /// Blocks until the worker has finished or `timeout` has passed; true when
    /// it has finished.
    bool WaitFinished(std::chrono::milliseconds timeout);
    /// Waits for the worker and hands over its outcome, its records and its rows.
    ExecuteResult Take(Errors& errors, std::unique_ptr<IProviderCursor>& rows);

  private:
    std::atomic<bool> finished_{false};
    std::mutex mutex_;
    std::condition_variable done_;
    ExecuteResult result_;
    Errors errors_;
    std::unique_ptr<IProviderCursor> rows_;
    std::thread worker_;
};

}  // namespace tavo::ado

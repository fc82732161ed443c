#pragma once

#include <atomic>
#include <functional>
#include <memory>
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
    /// Waits for the worker and hands over its outcome, its records and its rows.
    ExecuteResult Take(Errors& errors, std::unique_ptr<IProviderCursor>& rows);

  private:
    std::atomic<bool> finished_{false};
    ExecuteResult result_;
    Errors errors_;
    std::unique_ptr<IProviderCursor> rows_;
    std::thread worker_;
};

}  // namespace tavo::ado

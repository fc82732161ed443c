/*
 * Runs one statement's work on its own thread and turns the exceptions it catches into a failed
 * result, which the owner collects through Take.
 */
#include "AsyncExecution.h"

namespace tavo::ado {

AsyncExecution::AsyncExecution(Work work) {
    worker_ = std::thread([this, work = std::move(work)] {
        try {
            result_ = work(errors_, rows_);
        } catch (const ComError& e) {
            result_ = ExecuteResult{};
            result_.Cancelled = e.Number == DB_E_CANCELED;
            result_.Error = e;
        } catch (const std::exception& e) {
            result_ = ExecuteResult{};
            result_.Error = ComError(DB_E_ERRORSINCOMMAND, e.what());
        }
        {
            // The flag changes under the mutex, so a waiter that has just found it false cannot
            // miss the notification before it sleeps.
            const std::lock_guard<std::mutex> lock(mutex_);
            finished_.store(true, std::memory_order_release);
        }
        done_.notify_all();
    });
}

bool AsyncExecution::WaitFinished(std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    return done_.wait_for(lock, timeout, [this] { return Finished(); });
}

AsyncExecution::~AsyncExecution() {
    if (worker_.joinable()) worker_.join();
}

ExecuteResult AsyncExecution::Take(Errors& errors, std::unique_ptr<IProviderCursor>& rows) {
    // The join orders the worker's writes before the unlocked reads below.
    if (worker_.joinable()) worker_.join();
    for (const Error& e : errors_) errors.Add(e);
    rows = std::move(rows_);
    return std::move(result_);
}

}  // namespace tavo::ado

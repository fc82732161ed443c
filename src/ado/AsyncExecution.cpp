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
        finished_.store(true, std::memory_order_release);
    });
}

AsyncExecution::~AsyncExecution() {
    if (worker_.joinable()) worker_.join();
}

ExecuteResult AsyncExecution::Take(Errors& errors, std::unique_ptr<IProviderCursor>& rows) {
    if (worker_.joinable()) worker_.join();
    for (const Error& e : errors_) errors.Add(e);
    rows = std::move(rows_);
    return std::move(result_);
}

}  // namespace tavo::ado

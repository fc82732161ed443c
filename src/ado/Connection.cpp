/*
 * Runs a connection on top of a session that other connections may share: it picks a provider,
 * executes statements directly or on a worker thread, and keeps a stack of the transaction levels
 * it began. Statement calls get the session through Session(), which refuses a closed connection
 * and first delivers a finished asynchronous result; they then clear errors_ and let the session
 * fill it. An asynchronous run stays in async_ from Execute until Poll takes its outcome. Close
 * depends on its order: stop the run, roll back the levels, then release the session.
 */
#include "Connection.h"

#include <algorithm>
#include <atomic>

#include "AsyncExecution.h"
#include "ConnectionString.h"
#include "FakeProvider.h"
#include "MemoryCursor.h"
#include "OdbcProvider.h"
#include "SharedLockWait.h"
#include "SharedSession.h"

namespace tavo::ado {

namespace {
constexpr const char* kSource = "ADODB.Connection";

// One count for the whole process, atomic so that connections on several threads can add to it
// without a lock.
std::atomic<long> lockWaitsGivenUp{0};

/// The fake provider a connection string asks for: one registered for its DSN,
/// or (Provider "TavoFake") an error when none is registered.
std::shared_ptr<IProvider> ChooseProvider(const std::string& connectionString,
                                          const std::string& odbcString) {
    std::string dsn;
    for (const auto& [key, value] : ParseConnectionString(odbcString)) {
        if (EqualsNoCase(key, "DSN")) {
            dsn = value;
            break;
        }
    }
    if (auto fake = FakeProvider::Registered(dsn)) return fake;
    // Searches the string as given, not the translated one. It is reached only when no fake
    // matched the DSN, so a "TavoFake" string raises here instead of falling through to ODBC.
    for (const auto& [key, value] : ParseConnectionString(connectionString)) {
        if (EqualsNoCase(key, "Provider") && EqualsNoCase(value, "TavoFake")) {
            throw ComError(E_FAIL,
                           "No fake provider is registered for the data source '" + dsn + "'.",
                           kSource);
        }
    }
    return OdbcProvider::Instance();
}
}  // namespace

Connection::Connection() = default;

long Connection::LockWaitsGivenUp() {
    return lockWaitsGivenUp.load();
}

template <class Call>
decltype(auto) Connection::CountingLockWaits(bool sliced, Call&& call) {
    const SharedLockWait* shared = SharedLockWait::Current();
    // Read before the call, because the call may itself use up the shared wait. If it was spent
    // already, a failure is not a wait of this call's own and is not counted.
    const bool spent = shared != nullptr && shared->Spent();
    try {
        return call();
    } catch (const ComError&) {
        // LockWaitEnded searches errors_, so `call` must report into errors_ and the caller must
        // have cleared it first; a lock record left from an earlier call would be counted again.
        if (!spent && !sliced && LockWaitEnded()) ++lockWaitsGivenUp;
        throw;
    }
}

Connection::~Connection() {
    // An exception leaving a destructor would end the program, so failures while closing are
    // dropped here.
    try {
        Close();
    } catch (const std::exception&) {
    }
}

void Connection::RequireOpen() const {
    if (!session_) throw ComError::ObjectClosed(kSource);
}

void Connection::RequireIdle() {
    if (!async_) return;
    if (!async_->Finished()) {
        throw ComError(adErrStillExecuting,
                       "Operation is not allowed when the object is executing.", kSource);
    }
    // The run has finished but was not delivered yet. Delivering it here means the
    // OnExecuteComplete handler can run inside a call such as BeginTrans or Execute.
    Poll();
}

void Connection::Open(const std::string& connectionString, const std::string& userId,
                      const std::string& password) {
    if (session_) throw ComError::ObjectOpen(kSource);
    if (!connectionString.empty()) connectionString_ = connectionString;
    errors_.Clear();
    // User and password go only into the translated string. connectionString_ stays as given, so a
    // later Open has to pass them again.
    const std::string odbc = ToOdbcConnectionString(connectionString_, userId, password);
    OpenSession(ChooseProvider(connectionString_, odbc), odbc);
}

void Connection::OpenWithProvider(std::shared_ptr<IProvider> provider,
                                  const std::string& connectionString) {
    if (session_) throw ComError::ObjectOpen(kSource);
    if (!connectionString.empty()) connectionString_ = connectionString;
    errors_.Clear();
    OpenSession(std::move(provider), ToOdbcConnectionString(connectionString_));
}

void Connection::OpenSession(std::shared_ptr<IProvider> provider, const std::string& odbcString) {
    // If this throws, session_ stays null and the connection still counts as closed.
    session_ = SharedSession::Open(provider, odbcString, connectionTimeout_, errors_);
    provider_ = std::move(provider);
    properties_.Clear();
    session_->Session().ReadProperties(properties_);
}

void Connection::Close() {
    if (!session_) return;
    // The worker uses the session through a plain reference, so async_ must be gone before
    // session_ is released. The outcome is discarded: no handler runs and AsyncResult keeps its
    // earlier value.
    if (async_) {
        Cancel();
        async_.reset();
    }
    // Rollback records go into a local collection, so errors_ still holds those of the last call.
    ado::Errors ignored;
    while (!levels_.empty()) {
        long level = levels_.back();
        levels_.pop_back();
        // A level deeper than the session's depth is no longer open there. With levels 1 and 3 and
        // a depth of 2, 3 is skipped and 1 is rolled back.
        if (level > session_->Depth()) continue;
        try {
            session_->End(level, /*commit=*/false, commandTimeout_, ignored);
        } catch (const ComError&) {
        }
    }
    session_.reset();
    answerBound_ = {};
}

long Connection::State() const {
    if (!session_) return adStateClosed;
    // While a run is pending the value is 1 | 4 = 5, so test the bits instead of comparing with
    // adStateOpen.
    return async_ ? (adStateOpen | adStateExecuting) : adStateOpen;
}

void Connection::ConnectionString(const std::string& connectionString) {
    if (session_) throw ComError::ObjectOpen(kSource);
    connectionString_ = connectionString;
}

std::string Connection::Provider() const {
    return provider_ ? provider_->Name() : "MSDASQL";
}

std::string Connection::Version() {
    return TAVO_ADO_VERSION;
}

std::string Connection::DefaultDatabase() {
    if (!session_) return {};
    RequireIdle();
    return session_->Session().CurrentCatalog();
}

std::shared_ptr<const void> Connection::SessionIdentity() const {
    // Handing out the owning pointer lets a holder keep a weak_ptr to it, which expires with the
    // session and cannot mistake a new session at the same address for the old one.
    return session_;
}

IProviderSession& Connection::Session() {
    RequireOpen();
    RequireIdle();
    return session_->Session();
}

std::shared_ptr<Recordset> Connection::Execute(const std::string& commandText,
                                               long* recordsAffected, long options) {
    return ExecuteWithParameters(commandText, {}, recordsAffected, options);
}

std::shared_ptr<Recordset> Connection::ExecuteWithParameters(const std::string& commandText,
                                                             const std::vector<Parameter>& params,
                                                             long* recordsAffected, long options) {
    IProviderSession& session = Session();
    errors_.Clear();
    // adOptionUnspecified is -1, which has every bit set; without the change to 0 both the
    // asynchronous and the no-records test would succeed.
    const long opts = options == adOptionUnspecified ? 0 : options;
    const bool noRecords = (opts & adExecuteNoRecords) != 0;
    if (opts & adAsyncExecute) {
        const long timeout = commandTimeout_;
        const long slice = lockWaitSlice_;
        // Text, parameters and settings are captured by value, since the caller may change or
        // destroy its own while the worker runs.
        async_ = std::make_unique<AsyncExecution>(
            [&session, commandText, params, timeout, noRecords, slice](
                ado::Errors& errors, std::unique_ptr<IProviderCursor>& rows) {
                ExecuteResult result;
                // With a slice of 0 the session's setting is not touched, and `sliced` stays false
                // so nothing is put back later.
                const bool sliced = slice > 0 && session.SliceLockWaits(slice, errors);
                try {
                    auto cursor = session.Execute(commandText, params, timeout,
                                                  result.RecordsAffected, errors);
                    if (cursor && !noRecords) {
                        // All rows are read on the worker, so the recordset that Poll builds works
                        // from memory and does not need the session for them.
                        RowStore all(cursor->Fields().size());
                        while (cursor->Fetch(4096, all, errors)) {
                        }
                        rows = std::make_unique<MemoryCursor>(cursor->Fields(), std::move(all));
                    }
                } catch (const ComError& e) {
                    if (!sliced) throw;
                    // The session's own wait comes back whatever the outcome.
                    // The statement's error is the one told: where setting the
                    // wait back fails too, the transaction or the connection has
                    // failed, and its rollback or end undoes the slice as well.
                    ado::Errors restore;
                    try {
                        session.SliceLockWaits(0, restore);
                    } catch (const ComError&) {
                    }
                    // The error is returned in the result instead of rethrown, so that
                    // LockWaitEnded and Cancelled reach the caller with it.
                    result.Error = e;
                    result.Cancelled = e.Number == DB_E_CANCELED;
                    result.LockWaitEnded = std::any_of(
                        errors.begin(), errors.end(),
                        [&session](const Error& r) { return session.EndedLockWait(r); });
                    return result;
                }
                if (sliced) session.SliceLockWaits(0, errors);
                result.Succeeded = true;
                return result;
            });
        // The count is not known yet; it arrives in AsyncResult().RecordsAffected.
        if (recordsAffected) *recordsAffected = -1;
        return nullptr;
    }
    long affected = -1;
    auto cursor = CountingLockWaits(/*sliced=*/false, [&] {
        return session.Execute(commandText, params, commandTimeout_, affected, errors_);
    });
    // Reached only on success; when the statement throws, the caller's variable keeps its old
    // value.
    if (recordsAffected) *recordsAffected = affected;
    if (noRecords) return nullptr;
    auto records = std::make_shared<Recordset>();
    // weak_from_this().lock() gives nullptr for a connection not held by a shared_ptr, where
    // shared_from_this() would throw.
    if (cursor)
        records->OpenOnCursor(std::move(cursor), weak_from_this().lock(), FetchMode::All, 0);
    return records;
}

std::shared_ptr<Recordset> Connection::ExecuteProcedure(const std::string& callText,
                                                        std::vector<Parameter>& params) {
    IProviderSession& session = Session();
    errors_.Clear();
    auto cursor = CountingLockWaits(/*sliced=*/false, [&] {
        return session.ExecuteProcedure(callText, params, commandTimeout_, errors_);
    });
    auto records = std::make_shared<Recordset>();
    if (cursor)
        records->OpenOnCursor(std::move(cursor), weak_from_this().lock(), FetchMode::All, 0);
    return records;
}

bool Connection::Poll() {
    if (!async_) return true;
    if (!async_->Finished()) return false;
    errors_.Clear();
    std::unique_ptr<IProviderCursor> rows;
    ExecuteResult result = async_->Take(errors_, rows);
    // Cleared before the handler is called, so the handler can start another execution without
    // meeting adErrStillExecuting.
    async_.reset();
    if (rows) {
        result.Records = std::make_shared<Recordset>();
        result.Records->OpenOnCursor(std::move(rows), weak_from_this().lock(), FetchMode::All, 0);
        // AsyncResult keeps the recordset; it must not keep this connection.
        result.Records->ReferToConnectionWeakly();
    }
    result.Succeeded = !result.Error.has_value();
    asyncResult_ = std::move(result);
    // The handler receives a reference to asyncResult_ itself; if it delivers another execution
    // before returning, that object changes under it.
    if (onComplete_) onComplete_(asyncResult_);
    return true;
}

bool Connection::WaitForCompletion(long milliseconds) {
    if (async_ && milliseconds > 0) async_->WaitFinished(std::chrono::milliseconds(milliseconds));
    return Poll();
}

void Connection::Cancel() {
    // Goes to session_ directly, because Session() would raise adErrStillExecuting in just the
    // case where there is something to cancel.
    if (async_ && !async_->Finished()) session_->Session().Cancel();
}

void Connection::BoundAnswersUnderLockWaits(long lockWaitSeconds, long timeoutSeconds) {
    // A negative lock wait counts as 0, and without a positive time-out both values become 0: (-5,
    // 30) gives {0, 30}, (10, 0) gives {0, 0}.
    answerBound_ = timeoutSeconds > 0 ? AnswerBound{std::max(0L, lockWaitSeconds), timeoutSeconds}
                                      : AnswerBound{};
    if (session_)
        session_->Session().BoundAnswersUnderLockWaits(answerBound_.LockWaitSeconds,
                                                       answerBound_.TimeoutSeconds);
}

long Connection::LockWaitLimit() {
    IProviderSession& session = Session();
    errors_.Clear();
    return session.LockWaitLimit(commandTimeout_, errors_);
}

bool Connection::LockWaitEnded() const {
    if (!session_) return false;
    const IProviderSession& session = session_->Session();
    // One matching record is enough. The answer is lost once a later call clears errors_.
    return std::any_of(errors_.begin(), errors_.end(),
                       [&session](const Error& r) { return session.EndedLockWait(r); });
}

bool Connection::IsLost() const {
    return session_ && session_->Session().Lost();
}

bool Connection::Probe() {
    if (!session_) return false;
    // Tested by hand instead of through RequireIdle, which would raise during a run; in that case
    // only the session's present Lost state is reported.
    if (!async_ || async_->Finished()) {
        Poll();
        errors_.Clear();
        session_->Session().Probe(commandTimeout_, errors_);
    }
    return !IsLost();
}

void Connection::OnExecuteComplete(std::function<void(const ExecuteResult&)> handler) {
    onComplete_ = std::move(handler);
}

const ExecuteResult& Connection::AsyncResult() const {
    return asyncResult_;
}

long Connection::BeginTrans() {
    RequireOpen();
    RequireIdle();
    errors_.Clear();
    // The level is stored only after Begin has returned, so a failed begin leaves the stack
    // unchanged. It is the session's number: under another connection's open transaction it can be
    // 2 while this method returns 1.
    levels_.push_back(CountingLockWaits(lockWaitSlice_ > 0, [&] {
        return session_->Begin(commandTimeout_, lockWaitSlice_, errors_);
    }));
    return static_cast<long>(levels_.size());
}

void Connection::CommitTrans() {
    EndLevel(/*commit=*/true);
}

void Connection::RollbackTrans() {
    EndLevel(/*commit=*/false);
}

void Connection::EndLevel(bool commit) {
    RequireOpen();
    RequireIdle();
    errors_.Clear();
    if (levels_.empty()) throw ComError(adErrNoTransaction, "No transaction is active.", kSource);
    long level = levels_.back();
    // Removed before End runs, so a level whose end fails is not tried again by Close, and the
    // next call acts on the level outside it.
    levels_.pop_back();
    CountingLockWaits(/*sliced=*/false,
                      [&] { session_->End(level, commit, commandTimeout_, errors_); });
}

long Connection::TransactionLevel() const {
    return static_cast<long>(levels_.size());
}

bool Connection::InTransaction() const {
    // Asks the session, not levels_, so it can be true while TransactionLevel() is 0.
    return session_ && session_->Depth() > 0;
}

}  // namespace tavo::ado

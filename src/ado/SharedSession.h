#pragma once

#include <memory>
#include <string>

#include "IProvider.h"

namespace tavo::ado {

class Errors;

/// A provider session with the transaction levels open on it, shared by the
/// Connections of one process whose provider gives the same share key (one
/// SQLite database file). Level 1 is the real transaction; deeper levels are
/// savepoints. Private to the layer.
class SharedSession {
  public:
    /// The session for `odbcString`: the shared one when the provider gives a
    /// share key and one is open and not lost, else a new one (its login waiting at most
    /// `loginTimeoutSeconds`). Raises ComError when the
    /// provider cannot connect.
    static std::shared_ptr<SharedSession> Open(const std::shared_ptr<IProvider>& provider,
                                               const std::string& odbcString,
                                               long loginTimeoutSeconds, Errors& errors);
    ~SharedSession();

    IProviderSession& Session() { return *session_; }
    const IProviderSession& Session() const { return *session_; }
    /// Open levels on the session (of every Connection sharing it).
    long Depth() const { return depth_; }
    /// Opens a level and returns its number (1 for the transaction itself,
    /// whose begin waits for another session's lock at most about
    /// `lockWaitSliceMs` when that is > 0; see IProviderSession::BeginTransaction).
    long Begin(long timeoutSeconds, long lockWaitSliceMs, Errors& errors);
    /// Commits or rolls back `level` and every level above it.
    void End(long level, bool commit, long timeoutSeconds, Errors& errors);

  private:
    /// The savepoint statements of the session's product, by its DBMS name:
    /// SQL Server names them SAVE/ROLLBACK TRANSACTION, Oracle and SQL Server
    /// have no release, DB2 asks for ON ROLLBACK RETAIN CURSORS; the others
    /// take SAVEPOINT, ROLLBACK TO SAVEPOINT and RELEASE SAVEPOINT.
    struct SavepointForms {
        std::string save = "SAVEPOINT ", saveTail, rollback = "ROLLBACK TO SAVEPOINT ",
                    release = "RELEASE SAVEPOINT ";
    };
    explicit SharedSession(std::unique_ptr<IProviderSession> session);
    void Run(const std::string& sql, long timeoutSeconds, Errors& errors);

    std::unique_ptr<IProviderSession> session_;
    SavepointForms savepoints_;
    long depth_ = 0;
};

}  // namespace tavo::ado

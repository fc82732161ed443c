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
    /// share key and one is open, else a new one. Raises ComError when the
    /// provider cannot connect.
    static std::shared_ptr<SharedSession> Open(const std::shared_ptr<IProvider>& provider,
                                               const std::string& odbcString, Errors& errors);
    ~SharedSession();

    IProviderSession& Session() { return *session_; }
    /// Open levels on the session (of every Connection sharing it).
    long Depth() const { return depth_; }
    /// Opens a level and returns its number (1 for the transaction itself).
    long Begin(long timeoutSeconds, Errors& errors);
    /// Commits or rolls back `level` and every level above it.
    void End(long level, bool commit, long timeoutSeconds, Errors& errors);

  private:
    explicit SharedSession(std::unique_ptr<IProviderSession> session)
        : session_(std::move(session)) {}
    void Run(const std::string& sql, long timeoutSeconds, Errors& errors);

    std::unique_ptr<IProviderSession> session_;
    long depth_ = 0;
};

}  // namespace tavo::ado

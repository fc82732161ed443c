#pragma once

namespace tavo::ado {

class Connection;

/// Scope guard of a transaction: begins one (a savepoint when the connection
/// is already inside a transaction), and rolls it back when the scope is left
/// without commit(). Never throws from its destructor.
///
///     ado::Transaction tx(conn);
///     ...
///     tx.commit();
class Transaction {
  public:
    /// BeginTrans on `connection`; raises ComError like it.
    explicit Transaction(Connection& connection);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    /// Commits (raises ComError like CommitTrans); later calls do nothing.
    void commit();
    /// Rolls back now; later calls do nothing.
    void rollback();
    bool active() const { return active_; }

  private:
    Connection& connection_;
    bool active_ = false;
};

}  // namespace tavo::ado

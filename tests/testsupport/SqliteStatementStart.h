#pragma once

#include <functional>
#include <string>

namespace tavo::test {

/// Lets a test act at the moment a statement of this process begins on an
/// SQLite database, before the statement takes any lock: the first statement
/// whose text holds the fragment given to `Arm`, on a connection that the
/// process's libsqlite3 opened while the object lives (the ODBC driver's
/// among them). The action runs once, on the thread that runs the statement,
/// which goes on when it returns. One object at a time.
class SqliteStatementStart {
  public:
    SqliteStatementStart();
    ~SqliteStatementStart();
    SqliteStatementStart(const SqliteStatementStart&) = delete;
    SqliteStatementStart& operator=(const SqliteStatementStart&) = delete;

    /// Runs `Action` as the next statement whose text holds `Fragment` begins.
    void Arm(std::string Fragment, std::function<void()> Action);
    /// Whether the action has run.
    bool Fired() const;
};

}  // namespace tavo::test

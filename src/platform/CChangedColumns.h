#pragma once

#include <string>

namespace tavo::ado {
class Connection;
}

namespace tavo {

/// The write of an editor that changes only what its user changed: each
/// column is given with the SQL literal of the value the editor read and the
/// one it would write, and only the columns whose literals differ are
/// written. A column that another user changed since the read, and this
/// editor did not, keeps that user's value.
///
///     CChangedColumns changes;
///     changes.Compare("AccountName", Literal(read.AccountName), Literal(edited.AccountName));
///     if (changes.Write(conn, "TAVOClient", "AccountCode='A1'") == 0) ... the row is gone
class CChangedColumns {
  public:
    /// Keeps `Column` = `After` when `After` differs from `Before`.
    void Compare(const std::string& Column, const std::string& Before, const std::string& After);
    /// True when no column changed.
    bool Empty() const { return set_.empty(); }
    /// "Column=value, ..." of the changed columns, in the order compared.
    const std::string& SetList() const { return set_; }
    /// Writes the changed columns into the rows of `Table` that `Where` (a
    /// condition without the WHERE) selects; with no column changed it only
    /// counts them. Returns the number of rows matched: 0 when they are gone.
    /// Raises the connection's error on a refused statement.
    long Write(ado::Connection& Conn, const std::string& Table, const std::string& Where) const;

  private:
    std::string set_;
};

}  // namespace tavo

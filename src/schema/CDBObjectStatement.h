#pragma once

#include <string>

namespace tavo {

/// One statement of a schema object's create, drop or alter list: the SQL text
/// (load-time placeholders filled, "%DBOBJECTPREFIX%" still in place), its
/// progress text and whether its failure is reported (read only by upgrade
/// steps). A new statement reports its errors.
class CDBObjectStatement {
  public:
    CDBObjectStatement() = default;
    CDBObjectStatement(std::string sql, std::string description, bool reportError = true)
        : sql_(std::move(sql)), description_(std::move(description)), reportError_(reportError) {}

    const std::string& Description() const { return description_; }
    bool ReportError() const { return reportError_; }
    const std::string& SQLStatement() const { return sql_; }

    /// Sets both texts; ReportError becomes True.
    void Initialize(const std::string& SQLStatement, const std::string& Description);
    /// Sets all three.
    void Initialize2(const std::string& SQLStatement, const std::string& Description,
                     bool ReportError);

  private:
    std::string sql_;
    std::string description_;
    bool reportError_ = true;
};

}  // namespace tavo

#pragma once

#include <string>

namespace tavo::ado {

/// One diagnostic record of a provider call. A record of a failed call has a
/// Number other than 0 (an HResult of ComError.h) and a NativeError other than
/// 0 (the driver's own code, -1 when the driver gives none); an informational
/// record (success with info) has Number 0 and keeps the driver's NativeError.
class Error {
  public:
    Error() = default;
    Error(long number, std::string description, std::string source, std::string sqlState,
          long nativeError)
        : number_(number),
          description_(std::move(description)),
          source_(std::move(source)),
          sqlState_(std::move(sqlState)),
          nativeError_(nativeError) {}

    long Number() const { return number_; }
    /// The driver's message text.
    const std::string& Description() const { return description_; }
    /// The driver name and the SQLSTATE, e.g. "SQLite3 ODBC Driver (HY000)".
    const std::string& Source() const { return source_; }
    /// The five-character SQLSTATE.
    const std::string& SQLState() const { return sqlState_; }
    long NativeError() const { return nativeError_; }

  private:
    long number_ = 0;
    std::string description_;
    std::string source_;
    std::string sqlState_;
    long nativeError_ = 0;
};

}  // namespace tavo::ado

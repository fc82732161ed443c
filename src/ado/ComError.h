#pragma once

#include <string>

#include "vb/RuntimeError.h"

namespace tavo::ado {

class Errors;

/// HRESULTs that the layer raises, as the signed numbers the run time shows.
enum HResult : long {
    /// A statement failed (syntax, constraint, "already exists", ...).
    DB_E_ERRORSINCOMMAND = static_cast<long>(static_cast<int>(0x80040E14u)),
    /// The statement names a table or view that does not exist.
    DB_E_NOTABLE = static_cast<long>(static_cast<int>(0x80040E37u)),
    /// The command time-out expired.
    DB_E_ABORTLIMITREACHED = static_cast<long>(static_cast<int>(0x80040E31u)),
    /// The statement was cancelled.
    DB_E_CANCELED = static_cast<long>(static_cast<int>(0x80040E4Eu)),
    /// Opening the connection failed.
    E_FAIL = static_cast<long>(static_cast<int>(0x80004005u)),
    /// "Either BOF or EOF is True, or the current record has been deleted."
    adErrNoCurrentRecord = static_cast<long>(static_cast<int>(0x800A0BCDu)),
    /// "Item cannot be found in the collection corresponding to the requested name or ordinal."
    adErrItemNotFound = static_cast<long>(static_cast<int>(0x800A0CC1u)),
    /// "Operation is not allowed when the object is closed."
    adErrObjectClosed = static_cast<long>(static_cast<int>(0x800A0E78u)),
    /// "Operation is not allowed when the object is open."
    adErrObjectOpen = static_cast<long>(static_cast<int>(0x800A0E79u)),
    /// "Operation is not allowed when the object is executing."
    adErrStillExecuting = static_cast<long>(static_cast<int>(0x800A0E7Fu)),
    /// "Arguments are of the wrong type, are out of acceptable range, or are in conflict with one
    /// another."
    adErrInvalidArgument = static_cast<long>(static_cast<int>(0x800A0BB9u)),
    /// "No transaction is active." (also a commit or rollback without BeginTrans)
    adErrNoTransaction = static_cast<long>(static_cast<int>(0x800A0CAEu)),
};

/// The layer's run-time error: a vb::RuntimeError whose Number is an HRESULT
/// (for example -2147217865 for a missing table). A failed provider call throws
/// one built from the first error record of the connection's Errors; the full
/// records stay in Connection::Errors().
class ComError : public vb::RuntimeError {
  public:
    ComError(long hresult, std::string description, std::string source = "Provider")
        : vb::RuntimeError(hresult, std::move(description), std::move(source)) {}

    /// The error of a failed call from its diagnostic records: the Number,
    /// Description and Source of the first record with a Number other than 0;
    /// DB_E_ERRORSINCOMMAND with `fallbackText` when there is none (a failure
    /// without diagnostics is still a failure).
    static ComError FromErrors(const Errors& errors, const std::string& fallbackText);

    /// The ADO errors of misuse, raised by the object named `source`.
    static ComError ItemNotFound(const std::string& source);
    static ComError ObjectClosed(const std::string& source);
    static ComError ObjectOpen(const std::string& source);
    static ComError NoCurrentRecord(const std::string& source);
};

}  // namespace tavo::ado

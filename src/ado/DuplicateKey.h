#pragma once

#include "Error.h"
#include "Errors.h"

namespace tavo::ado {

/// Whether a diagnostic record of a failed call is the refusal of a row whose
/// unique or primary key is already taken: SQLSTATE 23505 (PostgreSQL, DB2);
/// an integrity-constraint record (class 23) whose native code is a duplicate
/// key of its product (SQL Server 2627 and 2601, DB2 -803, Oracle 1 with its
/// unique-constraint text); SQLite's constraint codes (19, 1555, 2067) with a
/// message that names a unique or primary key. Other constraint failures
/// (NOT NULL, CHECK, foreign keys) are not.
bool IsDuplicateKey(const Error& error);

/// Whether any record of a failed call is such a refusal.
bool IsDuplicateKey(const Errors& errors);

}  // namespace tavo::ado

#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tavo::ado {

/// One key=value pair of a connection string (key trimmed, value unquoted).
using ConnectionStringPair = std::pair<std::string, std::string>;

/// Splits a connection string into its pairs, in order. Pairs are separated by
/// ";"; a value between braces ("}}" for "}") or double quotes ("\"\"" for
/// "\"") may hold ";"; empty pairs are skipped; a pair without "=" has an empty
/// value. Unquoted values keep their blanks.
std::vector<ConnectionStringPair> ParseConnectionString(const std::string& text);

/// A value as an ODBC connection string writes it: as given when it holds none
/// of ";", "{", "}", "=", "\"" and no blank at either end; otherwise between
/// braces with each "}" doubled. (A value that began with "\"" unbraced would
/// be read as a quoted value running on over the pairs after it.)
std::string QuoteOdbcValue(const std::string& value);

/// The ODBC connection string of one of the library's connection strings:
/// drops Provider, TAVOPWD and TAVODBObjectPrefix; "User ID"/"Password" become
/// UID/PWD; "Data Source" becomes DSN in the ODBC provider's form (Provider
/// MSDASQL or none) and is dropped in the others when a DSN is given;
/// "Extended Properties" of the MSDASQL form contributes its own pairs; a key
/// that occurs again keeps its first value; non-empty `userId`/`password`
/// replace UID/PWD. The Jet provider's form becomes the desktop driver's (see
/// kDesktopDriverKey). Pairs are joined by ";" with every value through
/// QuoteOdbcValue, so no value can add pairs.
std::string ToOdbcConnectionString(const std::string& connectionString,
                                   const std::string& userId = {},
                                   const std::string& password = {});

/// The Jet provider's form ("Provider=Microsoft.Jet.OLEDB…;Data Source=<file>;
/// User ID=…;Password=…", the desktop product's database) is opened through an
/// ODBC driver instead: "Driver=" the machine setting
/// SOFTWARE\TAVO\Admin\DesktopOdbcDriver (default "MDBTools"), the file under
/// the key of DesktopOdbcFileKey (default "DBQ"), UID and PWD.
inline constexpr const char* kDesktopDriverKey = "SOFTWARE\\TAVO\\Admin";

/// The text with the values of PWD, Password and TAVOPWD (any letter case)
/// replaced by "********", for logs and shown texts. The keys are looked for
/// wherever they stand after a character that cannot be part of a name, not
/// only at the pair boundaries one reading finds, so a value whose quoting is
/// broken (an unbraced "\"admin" before the password) does not hide them; a
/// secret in braces or quotes is masked up to its closing mark.
std::string RedactConnectionString(const std::string& connectionString);

/// Compares two names without regard to ASCII letter case.
bool EqualsNoCase(const std::string& a, const std::string& b);

}  // namespace tavo::ado

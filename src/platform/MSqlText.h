#pragma once

#include <string>

/// Texts placed into SQL statements by the data-access classes of the access
/// model and the report catalogue.
namespace tavo::MSqlText {

/// `Text` between single quotes with every quote doubled. Raises the run-time
/// error 5 for a text holding a NUL character, which no statement can carry.
std::string Literal(const std::string& Text);
/// `UPPER(<Literal>)`: the text upper-cased by the database itself, for
/// comparisons with UPPER(column), so both sides are folded by one function
/// and agree on every letter on every database (SQLite folds ASCII letters
/// only, PostgreSQL by its locale).
std::string UpperLiteral(const std::string& Text);

}  // namespace tavo::MSqlText

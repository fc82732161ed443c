#pragma once

#include <string>
#include <vector>

namespace tavo {

/// Checks a filter that a caller outside the library hands in as SQL text and
/// writes it out again from what was read, so only a plain condition on the
/// given columns reaches the database.
///
/// Accepted: the columns (any letter case), text literals in single quotes
/// (a quote doubled inside), numbers, NULL, the comparisons = <> != < <= > >=,
/// AND, OR, NOT, parentheses, [NOT] IN (values), [NOT] LIKE, [NOT] BETWEEN x AND y,
/// IS [NOT] NULL. Anything else (another name, a function call, a sub-query,
/// ";", a comment) is refused.
/// True with `Sql` set; False with `Error` naming what was refused.
bool ParseSqlCondition(const std::string& Text, const std::vector<std::string>& Columns,
                       std::string& Sql, std::string& Error);

/// Checks an ORDER BY list: columns of `Columns`, each optionally followed by
/// ASC or DESC, separated by commas. True with `Sql` set; False with `Error`.
bool ParseSqlOrderBy(const std::string& Text, const std::vector<std::string>& Columns,
                     std::string& Sql, std::string& Error);

}  // namespace tavo

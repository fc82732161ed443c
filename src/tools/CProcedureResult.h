#pragma once

#include <string>
#include <vector>

#include "ado/Parameter.h"

namespace tavo {

namespace ado {
class Errors;
class Recordset;
}  // namespace ado

/// What one run of a stored procedure shows: the messages, the output items
/// (one per output, input-output and return value, or per line of one) and
/// the first result set as a table of texts.
struct CProcedureResult {
    std::vector<std::string> Messages;
    std::vector<std::string> OutputItems;
    /// Shown only when the run left no failure records.
    bool HasTable = false;
    std::vector<std::string> Columns;
    std::vector<std::vector<std::string>> Rows;

    /// The result of a run that returned `records` (nullptr: none) and left
    /// `errors` on the connection. Failure records give "Execution failed
    /// with n error messages:" and "Error #i: description" and hide the result
    /// set; informational records (Number 0) do neither: after the outcome
    /// line each adds its description.
    static CProcedureResult Of(const std::vector<ado::Parameter>& parameters,
                               const ado::Errors& errors, ado::Recordset* records);
    /// The items of one output value: name + "=" + each line (lines end at
    /// CR LF or at a lone LF); a Null value gives name + "=".
    static std::vector<std::string> OutputItemsOf(const std::string& name, const vb::Variant& value);
};

}  // namespace tavo

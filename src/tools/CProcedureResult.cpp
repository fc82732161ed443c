/*
 * Collects what a procedure run left behind into plain texts that outlive the recordset. Of first
 * splits the output values into items through OutputItemsOf, then separates the error records by
 * number, and reads the recordset only when none of them is a failure. Output items are therefore
 * filled even for a failed run.
 */
#include "tools/CProcedureResult.h"

#include "ado/Connection.h"
#include "ado/Errors.h"
#include "ado/Recordset.h"

namespace tavo {

namespace {

std::string CellText(const vb::Variant& value) {
    // Null, Empty and a value whose conversion throws all become an empty text, so one bad cell
    // does not stop the table.
    if (value.IsNull() || value.IsEmpty()) return {};
    try {
        return vb::CStr(value);
    } catch (const std::exception&) {
        return {};
    }
}

}  // namespace

std::vector<std::string> CProcedureResult::OutputItemsOf(const std::string& name,
                                                         const vb::Variant& value) {
    const std::string text = CellText(value);
    std::vector<std::string> items;
    std::size_t start = 0;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', start)) {
        // The test at > start keeps the look back at the CR inside the current line, and inside
        // the text when the LF is its first character.
        const std::size_t end = at > start && text[at - 1] == '\r' ? at - 1 : at;
        items.push_back(name + "=" + text.substr(start, end - start));
        start = at + 1;
    }
    // The rest after the last LF is added even when empty, so an empty text still gives one item
    // and a text ending in LF gives a last item without a value.
    items.push_back(name + "=" + text.substr(start));
    return items;
}

CProcedureResult CProcedureResult::Of(const std::vector<ado::Parameter>& parameters,
                                      const ado::Errors& errors, ado::Recordset* records) {
    CProcedureResult result;
    for (const ado::Parameter& p : parameters) {
        if (p.Direction() != ado::adParamReturnValue && p.Direction() != ado::adParamInputOutput &&
            p.Direction() != ado::adParamOutput)
            continue;
        for (std::string& item : OutputItemsOf(p.Name(), p.Value()))
            result.OutputItems.push_back(std::move(item));
    }
    std::vector<std::string> failures, notes;
    for (const ado::Error& e : errors) (e.Number() != 0 ? failures : notes).push_back(e.Description());
    if (!failures.empty()) {
        result.Messages.push_back("Execution failed with " + std::to_string(failures.size()) +
                                  " error messages:");
        for (std::size_t i = 0; i < failures.size(); ++i)
            result.Messages.push_back("Error #" + std::to_string(i + 1) + ": " + failures[i]);
    } else if (!records) {
        result.Messages.push_back("No recordset returned.");
    } else if (records->State() == ado::adStateOpen) {
        if (records->Eof()) {
            result.Messages.push_back("No data in recordset.");
        } else {
            result.HasTable = true;
            for (long f = 0; f < records->Fields().Count(); ++f)
                result.Columns.push_back(records->Fields(f).Name());
            for (; !records->Eof(); records->MoveNext()) {
                std::vector<std::string> row;
                for (long f = 0; f < records->Fields().Count(); ++f)
                    row.push_back(CellText(records->Fields(f).Value()));
                result.Rows.push_back(std::move(row));
            }
        }
        // The caller's recordset is closed here, with or without rows, and cannot be read after
        // this.
        records->Close();
    }
    // The notes come last so that the outcome line stays first; beside failures they are dropped.
    if (failures.empty())
        for (std::string& note : notes) result.Messages.push_back(std::move(note));
    return result;
}

}  // namespace tavo

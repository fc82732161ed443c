/*
 * Learns the declared sizes of a table's text columns from the field descriptions of a query that
 * returns no rows, and looks a width up in the resulting map. Both functions upper-case the column
 * name, so keys and lookups meet in any letter case.
 */
#include "platform/MColumnWidths.h"

#include <exception>

#include "ado/Connection.h"
#include "ado/Field.h"
#include "ado/Recordset.h"
#include "platform/CConfigSettings.h"
#include "platform/MAdminTableNames.h"
#include "vb/Strings.h"

namespace tavo::MColumnWidths {

namespace {

bool IsText(ado::DataTypeEnum type) {
    return type == ado::adChar || type == ado::adVarChar || type == ado::adWChar ||
           type == ado::adVarWChar;
}

}  // namespace

std::map<std::string, long> TextColumnWidths(const std::shared_ptr<ado::Connection>& Conn,
                                             CConfigSettings* Settings, long TableId) {
    std::map<std::string, long> widths;
    const std::string name = MAdminTableNames::PhysicalName(TableId);
    if (!Conn || name.empty()) return widths;
    try {
        const std::string table = (Settings ? Settings->DatabaseObjectPrefix() : "") + name;
        // The condition holds for no row, so the recordset brings the column descriptions without
        // any data.
        auto rs = Conn->Execute("SELECT * FROM " + table + " WHERE 1 = 0", nullptr, ado::adCmdText);
        if (!rs) return widths;
        for (long i = 0; i < rs->Fields().Count(); ++i) {
            const ado::Field& field = rs->Fields().Item(i);
            // A text column without a positive size gets no entry, so WidthOf gives 0 for it, the
            // same as for an unknown column.
            if (IsText(field.Type()) && field.DefinedSize() > 0)
                widths[vb::UCase(field.Name())] = field.DefinedSize();
        }
    } catch (const std::exception&) {
        // A table that cannot be read leaves the boxes as they are.
        widths.clear();
    }
    return widths;
}

int WidthOf(const std::map<std::string, long>& Widths, const std::string& Column) {
    const auto found = Widths.find(vb::UCase(Column));
    return found == Widths.end() ? 0 : static_cast<int>(found->second);
}

}  // namespace tavo::MColumnWidths

#pragma once

#include <map>
#include <memory>
#include <string>

namespace tavo::ado {
class Connection;
}

namespace tavo {
class CConfigSettings;
}

/// The widths of the text columns of a product table, as the database
/// declares them, so a window's boxes take no more than a column holds.
namespace tavo::MColumnWidths {

/// The declared widths (characters) of the text columns of table `TableId`
/// (reached with the configuration's object prefix, when one is given), keyed
/// by the column name in capitals. Columns whose width the driver does not
/// tell are left out; without a connection, or when the table cannot be read,
/// the map is empty.
std::map<std::string, long> TextColumnWidths(const std::shared_ptr<ado::Connection>& Conn,
                                             CConfigSettings* Settings, long TableId);

/// The width of `Column` (any letter case) in `Widths`; 0 when it is not there.
int WidthOf(const std::map<std::string, long>& Widths, const std::string& Column);

}  // namespace tavo::MColumnWidths

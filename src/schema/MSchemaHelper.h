#pragma once

#include <memory>
#include <string>

namespace tavo::ado {
class Connection;
}

namespace tavo {
class IDBInfoSource;
}

/// Small routines that the schema classes share.
namespace tavo::MSchemaHelper {

/// "" when the connection and the configuration object (with its dialect)
/// are set; otherwise "The ADO Connection reference has not been set." or
/// "The Config Settings reference has not been set.".
std::string MissingReference(const std::shared_ptr<ado::Connection>& Conn,
                             const std::shared_ptr<IDBInfoSource>& Config);

/// The name of this computer: COMPUTERNAME when set, else the host name.
std::string ComputerName();

/// The definition folder "DBObjects/<Kind>/" below the current folder.
std::string DefinitionFolder(const char* Kind);

}  // namespace tavo::MSchemaHelper

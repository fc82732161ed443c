/*
 * Names whichever of the two lent references is absent and looks up the machine name and
 * definition folder, keeping nothing between calls.
 */
#include "schema/MSchemaHelper.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/IDBInfoSource.h"

namespace tavo::MSchemaHelper {

std::string MissingReference(const std::shared_ptr<ado::Connection>& Conn,
                             const std::shared_ptr<IDBInfoSource>& Config) {
    if (!Conn) return "The ADO Connection reference has not been set.";
    if (!Config || !Config->DBInfo()) return "The Config Settings reference has not been set.";
    return "";
}

std::string ComputerName() {
    if (const char* env = std::getenv("COMPUTERNAME"); env && *env) return env;
    char buffer[256] = {};
    // The size passed leaves the last byte of the zero-filled buffer alone, so a truncated name
    // still ends in a null.
    if (gethostname(buffer, sizeof buffer - 1) != 0) return "";
    return buffer;
}

std::string DefinitionFolder(const char* Kind) {
    return (std::filesystem::current_path() / "DBObjects" / Kind).string() + "/";
}

}  // namespace tavo::MSchemaHelper

#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "schema/IDBObject.h"

namespace pugi {
class xml_node;
}

namespace tavo {

/// Reads schema definition files into schema objects. Each object gets the
/// factory's connection and configuration object and the statement lists whose
/// Id names the database product (without regard to case). At load,
/// "%DBOBJECTNAME%" becomes the object's name, "%DBNAME%" the "Database" value
/// and "%DBSERVERNAME%" the "Server" value of the connection's connection
/// string ("(LOCAL)" naming this computer); both values must be plain names
/// when a statement uses them.
///
/// A statement may take in the statements of the same list of another file
/// (`IncludeDbObjectFilename`): the name is relative to the including file and
/// must stay inside the folder of the file first loaded; includes nest at most
/// 16 deep and may not lead back to a file being read. One load reads at most
/// 1,000 files (an include counts each time it is read) and gathers at most
/// 100,000 statements; beyond that it fails with a text saying so.
class CDBObjectFactory {
  public:
    void SetAdoConnectionRef(std::shared_ptr<ado::Connection> Conn) { conn_ = std::move(Conn); }
    void SetConfigSettingsRef(std::shared_ptr<IDBInfoSource> Config) {
        config_ = std::move(Config);
    }

    /// Why the last load failed; "" after a success.
    std::string LastErrorMessage() const { return lastError_; }

    /// Reads one definition file (`FileName`, or `FileName` + ".xml" when only
    /// that exists) into a new object of its kind. `DBObjectType` does not
    /// filter here. On failure `DBObject` is left untouched.
    bool LoadFromXMLFile(const std::string& DatabaseId, EDBObjectTypes DBObjectType,
                         const std::string& FileName, std::shared_ptr<IDBObject>& DBObject);

    /// Reads every "*.xml" file of a folder, in name order (without regard to
    /// case), and keeps the objects of `DBObjectType` (every kind for
    /// EDBObjectTypes_All) that have at least one statement for the database.
    /// The first file that fails ends the call with False; the objects
    /// gathered before it stay in the list.
    bool LoadFromXMLPath(const std::string& DatabaseId, const std::string& XMLPath,
                         EDBObjectTypes DBObjectType,
                         std::vector<std::shared_ptr<IDBObject>>& DBObjectList);

  private:
    bool Load(const std::string& DatabaseId, const std::filesystem::path& File,
              std::vector<std::filesystem::path>& Chain, std::shared_ptr<IDBObject>& DBObject);
    bool LoadStatementList(const std::string& DatabaseId, const std::filesystem::path& File,
                           const std::string& ListName, const std::string& ObjectName,
                           const pugi::xml_node& Document,
                           std::vector<std::filesystem::path>& Chain, DBObjectStatements& List);
    bool ResolveInclude(const std::filesystem::path& File, const std::string& Include,
                        std::filesystem::path& Resolved);
    bool FillPlaceholders(std::string& Text, const std::string& ObjectName);
    /// Counts one more statement of the load; false with the text past the bound.
    bool CountStatement(const std::filesystem::path& File);

    std::shared_ptr<ado::Connection> conn_;
    std::shared_ptr<IDBInfoSource> config_;
    std::string lastError_;
    std::filesystem::path baseFolder_;
    std::size_t filesRead_ = 0;
    std::size_t statementsRead_ = 0;
};

}  // namespace tavo

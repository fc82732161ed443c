#pragma once

#include <filesystem>
#include <string>
#include <vector>

struct sqlite3;

namespace tavo::test {

/// The physical tables of the table registry in id order: ids 1 to 52
/// without 30, which shares TAVOReport with 29.
const std::vector<std::string>& RegistryTables();

/// Folders of the shipped administration data.
std::filesystem::path StandardFolder();
std::filesystem::path FormatFilesFolder();
std::filesystem::path DefaultsFolder();
std::filesystem::path SchemaDescriptionFile();

/// One statement of a definition file's list.
struct DefinedStatement {
    std::string sql;
    bool reportError = true;
};

/// What a definition file holds for one database id, read by the rules the
/// object factory follows: the first TAVODbObject, its ObjectType, Name and
/// Version, and the first Create/Drop list whose Id matches without regard to
/// case.
struct DefinedObject {
    std::string objectType;
    std::string name;
    std::string version;
    std::vector<DefinedStatement> create;
    std::vector<DefinedStatement> drop;
};

/// Reads a definition file; fails the current test (and returns an empty
/// object) when it does not parse.
DefinedObject ReadDefinition(const std::filesystem::path& file, const std::string& databaseId);

/// Every statement with "%DBOBJECTPREFIX%" replaced by `prefix`.
std::string PlacePrefix(std::string sql, const std::string& prefix);

/// An in-memory SQLite database.
class MemoryDatabase {
  public:
    MemoryDatabase();
    ~MemoryDatabase();
    MemoryDatabase(const MemoryDatabase&) = delete;
    MemoryDatabase& operator=(const MemoryDatabase&) = delete;

    /// Runs one statement; "" on success, else SQLite's message.
    std::string Exec(const std::string& sql);
    /// The first column of every row of a query, as text ("" for NULL).
    std::vector<std::string> Column(const std::string& sql);

  private:
    sqlite3* db_ = nullptr;
};

}  // namespace tavo::test

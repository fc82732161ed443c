/*
 * Gives the schema tests their fixed points: the list of expected tables, the paths of the shipped
 * folders, a reader for definition files and a SQLite database in memory. ReadDefinition loads one
 * XML file and keeps only the statements meant for one database id. The SQL it returns still holds
 * the %DBOBJECTPREFIX% placeholder, which PlacePrefix replaces with a real prefix. Problems in
 * reading a file or preparing a query are recorded as test failures and yield an empty result,
 * whereas MemoryDatabase::Exec hands the error text back to its caller.
 */
#include "SchemaTestSupport.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cctype>

namespace tavo::test {

namespace {

// Works on its own copy of the string. The lambda takes unsigned char because toupper is undefined
// for negative values, which a plain char can hold for bytes outside ASCII.
std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// Returns the text of the first child whose name matches regardless of case. An absent child and
// an empty one both give "".
std::string ChildText(const pugi::xml_node& node, const std::string& name) {
    for (const auto& child : node.children())
        if (Upper(child.name()) == Upper(name)) return child.text().get();
    return "";
}

// The same lookup for attributes. A null node has no attributes and so gives "", which
// ReadDefinition relies on when there is no Version element.
std::string AttributeText(const pugi::xml_node& node, const std::string& name) {
    for (const auto& attribute : node.attributes())
        if (Upper(attribute.name()) == Upper(name)) return attribute.value();
    return "";
}

// Collects the statements of one list in document order. The list element's own name must match in
// case, while ids, statement names and flags are compared in upper case. An id without a list
// gives an empty vector.
std::vector<DefinedStatement> ReadList(const pugi::xml_node& root, const std::string& listName,
                                       const std::string& databaseId) {
    std::vector<DefinedStatement> statements;
    for (const auto& list : root.children(listName.c_str())) {
        if (Upper(AttributeText(list, "Id")) != Upper(databaseId)) continue;
        for (const auto& child : list.children()) {
            if (Upper(child.name()) != "STATEMENT") continue;
            // Errors are reported unless the attribute says no or false in whatever case; a
            // missing attribute reads as "" and so means true.
            const std::string flag = Upper(AttributeText(child, "reportError"));
            statements.push_back({child.text().get(), flag != "NO" && flag != "FALSE"});
        }
        // The first list with the right id is taken; a later one with the same id is not merged
        // in.
        break;
    }
    return statements;
}

}  // namespace

// Written out independently of schema.def, so that a table lost from or added to the description
// is noticed by the test that compares the two. A new table needs its name here as well. The
// vector is built on the first call and lives until the program ends, so the reference stays
// valid.
const std::vector<std::string>& RegistryTables() {
    static const std::vector<std::string> tables{"TAVOAuditClient",
                                                 "TAVOAuditClientContact",
                                                 "TAVOAuditClientContactNumber",
                                                 "TAVOAuditRate",
                                                 "TAVOAuditTransaction",
                                                 "TAVOCalendar",
                                                 "TAVOClient",
                                                 "TAVOClientBudget",
                                                 "TAVOClientContact",
                                                 "TAVOClientContactNumber",
                                                 "TAVOConfig",
                                                 "TAVOConfigAccountLevel",
                                                 "TAVOConfigOptions",
                                                 "TAVOCPUNormalization",
                                                 "TAVODetail",
                                                 "TAVOIdent",
                                                 "TAVODetailIdent",
                                                 "TAVOHeadline",
                                                 "TAVOInpSrcMachineList",
                                                 "TAVOInpSrcCategory",
                                                 "TAVOInpSrcCategorySource",
                                                 "TAVOLanguage",
                                                 "TAVOLoadTracking",
                                                 "TAVORate",
                                                 "TAVORateGroup",
                                                 "TAVORateIdentifiers",
                                                 "TAVORateToRateGroup",
                                                 "TAVORateShift",
                                                 "TAVOReport",
                                                 "TAVOReportGroup",
                                                 "TAVOReportStart",
                                                 "TAVOReportToReportGroup",
                                                 "TAVOReportCustomFields",
                                                 "TAVOResourceUtilization",
                                                 "TAVOSummary",
                                                 "TAVOSummaryDaily",
                                                 "TAVOSummaryToDetail",
                                                 "TAVOTransaction",
                                                 "TAVOUser",
                                                 "TAVOUserConfigOptions",
                                                 "TAVOUserFavorites",
                                                 "TAVOUserGroup",
                                                 "TAVOUserGroupConfigOptions",
                                                 "TAVOUserToUserGroup",
                                                 "TAVOUserGroupAccountCode",
                                                 "TAVOUserGroupReport",
                                                 "TAVOUserGroupAccountStructure",
                                                 "TAVOReportDistributionCycle",
                                                 "TAVOReportDistribution",
                                                 "TAVOReportDistributionParm",
                                                 "TAVOReportDistributionType"};
    return tables;
}

// Standard and FormatFiles are siblings under DBObjects, a layout the generator program also
// counts on when it is given only the first of them.
std::filesystem::path StandardFolder() {
    return std::filesystem::path(TAVO_SOURCE_DIR) / "product/Admin/DBObjects/Standard";
}

std::filesystem::path FormatFilesFolder() {
    return std::filesystem::path(TAVO_SOURCE_DIR) / "product/Admin/DBObjects/FormatFiles";
}

std::filesystem::path DefaultsFolder() {
    return std::filesystem::path(TAVO_SOURCE_DIR) / "product/Admin/Defaults";
}

// The source from which the files in the two DBObjects folders are generated.
std::filesystem::path SchemaDescriptionFile() {
    return std::filesystem::path(TAVO_SOURCE_DIR) / "tools/schemagen/schema.def";
}

// Failures are recorded without stopping the test, and an empty object is returned, so callers go
// on and must not index into its lists unchecked.
DefinedObject ReadDefinition(const std::filesystem::path& file, const std::string& databaseId) {
    pugi::xml_document document;
    const auto result = document.load_file(file.c_str());
    if (!result) {
        ADD_FAILURE() << file << ": " << result.description();
        return {};
    }
    const auto root = document.child("TAVODbObject");
    if (!root) {
        ADD_FAILURE() << file << ": no TAVODbObject element";
        return {};
    }
    DefinedObject object;
    object.objectType = AttributeText(root, "ObjectType");
    object.name = ChildText(root, "Name");
    // child() gives a null node when Version is absent, and the version then comes out as ""
    // instead of causing a crash.
    object.version = AttributeText(root.child("Version"), "VersionNumber");
    object.create = ReadList(root, "CreateStatements", databaseId);
    object.drop = ReadList(root, "DropStatements", databaseId);
    return object;
}

// The search resumes behind the inserted prefix, so a prefix is not scanned again and the loop
// ends even if it contained the placeholder. With the prefix "main.", the placeholder at 11 in
// "DROP TABLE %DBOBJECTPREFIX%T" gives "DROP TABLE main.T" and the search goes on at 16. An empty
// prefix simply removes the placeholder.
std::string PlacePrefix(std::string sql, const std::string& prefix) {
    const std::string placeholder = "%DBOBJECTPREFIX%";
    for (auto at = sql.find(placeholder); at != std::string::npos;
         at = sql.find(placeholder, at + prefix.size()))
        sql.replace(at, placeholder.size(), prefix);
    return sql;
}

MemoryDatabase::MemoryDatabase() {
    // Each connection opened on :memory: has a private database of its own, so two instances share
    // no tables.
    sqlite3_open(":memory:", &db_);
}

MemoryDatabase::~MemoryDatabase() {
    // SQLite refuses to close a connection that still has open statements, which is why Column
    // finalizes its statement first. The database vanishes with the connection.
    sqlite3_close(db_);
}

// Returns "" on success and the error text otherwise. The string may hold several statements;
// execution stops at the first that fails.
std::string MemoryDatabase::Exec(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) return "";
    // The message is copied before its buffer is freed. The fallback text keeps a failure without
    // a message from looking like success.
    std::string text = message ? message : "failed";
    sqlite3_free(message);
    return text;
}

// Returns the first column of each row as text, in the order of the query. NULL becomes "", so it
// cannot be told apart from an empty string.
std::vector<std::string> MemoryDatabase::Column(const std::string& sql) {
    std::vector<std::string> values;
    sqlite3_stmt* statement = nullptr;
    // When preparing fails, SQLite leaves the statement null, so returning early leaves nothing to
    // finalize.
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
        ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
        return values;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
        const auto* text = sqlite3_column_text(statement, 0);
        // The pointer from SQLite is good only until the next step, so the text is copied into the
        // vector at once.
        values.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
    }
    sqlite3_finalize(statement);
    return values;
}

}  // namespace tavo::test

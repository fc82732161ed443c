/*
 * Turns XML definition files into schema objects with their create, drop and alter statements for
 * one database id. LoadFromXMLPath walks a folder and calls LoadFromXMLFile, which sets the base
 * folder, resets the counters and calls Load; Load reads the lists through LoadStatementList,
 * which calls Load again for each include. The connection and the configuration must be set
 * beforehand, since they fill placeholders and are handed to the objects. The counters and the
 * chain of open files bound the recursion, and the first failure ends the load with its reason in
 * lastError_.
 */
#include "schema/CDBObjectFactory.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <pugixml.hpp>
#include <sstream>

#include "ado/Connection.h"
#include "platform/MAdoHelper.h"
#include "schema/CDBObject_DBUpgrade.h"
#include "schema/CDBObject_Index.h"
#include "schema/CDBObject_StoredProcedure.h"
#include "schema/CDBObject_Table.h"
#include "schema/CDBObject_Trigger.h"
#include "schema/CDBObject_View.h"
#include "schema/MSchemaHelper.h"
#include "vb/Strings.h"

namespace fs = std::filesystem;

namespace tavo {
namespace {

// The starting file counts as a level: includes are refused once the chain holds 16 files, so at
// most 15 can be nested below the first.
constexpr std::size_t kMaxIncludeDepth = 16;
/// What one load may read in all, the file itself and every include counted
/// each time it is read.
constexpr std::size_t kMaxFilesPerLoad = 1000;
// Bounds the total across the three lists and all includes; a statement taken over through several
// levels counts once at each.
constexpr std::size_t kMaxStatementsPerLoad = 100000;

bool SameText(const std::string& a, const std::string& b) {
    return vb::UCase(a) == vb::UCase(b);
}

// The first child element whose name matches without regard to case.
pugi::xml_node ChildByName(const pugi::xml_node& node, const std::string& name) {
    for (pugi::xml_node child : node.children())
        if (child.type() == pugi::node_element && SameText(child.name(), name)) return child;
    return {};
}

// Drops a namespace prefix: "x:Id" gives "Id", and a name without a colon comes back unchanged.
std::string LocalName(const char* qualified) {
    std::string name = qualified;
    const std::size_t colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

// The first attribute whose local name matches without regard to case; "" when absent.
std::string Attribute(const pugi::xml_node& node, const std::string& name) {
    for (pugi::xml_attribute a : node.attributes())
        if (SameText(LocalName(a.name()), name)) return a.value();
    // An absent attribute and an empty one look the same to callers, which treat both as not
    // given.
    return "";
}

// The text content of a node: its character data and that of every descendant,
// in document order. Walks the tree without recursion, so any depth of nesting
// reads.
std::string TextOf(const pugi::xml_node& node) {
    std::string text;
    pugi::xml_node n = node.first_child();
    while (n) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) text += n.value();
        // Goes down only into elements that have children; an empty element is passed like a leaf,
        // which keeps the climb below simple.
        if (n.type() == pugi::node_element && n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (!n.next_sibling() && n.parent() != node) n = n.parent();
        // After the climb, n either has a next sibling or is the last direct child of the starting
        // node; in that case this yields a null node and ends the loop.
        n = n.next_sibling();
    }
    return text;
}

// A name that may stand inside SQL text: letters, digits and "_-.$#@\" only.
bool IsPlainName(const std::string& value) {
    // The parameter is unsigned char because isalnum is undefined for negative values, which plain
    // char can give for non-ASCII bytes. Quotes, blanks, semicolons and parentheses are refused.
    return std::all_of(value.begin(), value.end(), [](unsigned char c) {
        return std::isalnum(c) ||
               std::string_view("_-.$#@\\").find(static_cast<char>(c)) != std::string_view::npos;
    });
}

bool IsRegularFile(const fs::path& p) {
    // The error_code form returns False for a path that cannot be examined instead of throwing.
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

void LineAndColumn(const std::string& text, std::ptrdiff_t offset, long& line, long& column) {
    line = 1;
    column = 1;
    const auto end = std::min<std::ptrdiff_t>(offset, static_cast<std::ptrdiff_t>(text.size()));
    for (std::ptrdiff_t i = 0; i < end; ++i) {
        if (text[static_cast<std::size_t>(i)] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
}

// Kinds are compared without regard to case. An unknown kind gives null, which Load turns into an
// error text.
std::shared_ptr<IDBObject> MakeObject(const std::string& kind) {
    const std::string k = vb::UCase(kind);
    if (k == "INDEX") return std::make_shared<CDBObject_Index>();
    if (k == "STORED PROCEDURE") return std::make_shared<CDBObject_StoredProcedure>();
    if (k == "TABLE") return std::make_shared<CDBObject_Table>();
    if (k == "VIEW") return std::make_shared<CDBObject_View>();
    if (k == "DBUPGRADE") return std::make_shared<CDBObject_DBUpgrade>();
    if (k == "TRIGGER") return std::make_shared<CDBObject_Trigger>();
    return nullptr;
}

}  // namespace

// The object type argument is not used here; filtering by kind happens in LoadFromXMLPath once the
// object is known.
bool CDBObjectFactory::LoadFromXMLFile(const std::string& DatabaseId, EDBObjectTypes,
                                       const std::string& FileName,
                                       std::shared_ptr<IDBObject>& DBObject) {
    lastError_.clear();
    fs::path file(FileName);
    // The name as given wins; ".xml" is added only when that name is no regular file and the
    // longer one is.
    if (!IsRegularFile(file) && IsRegularFile(FileName + ".xml")) file = FileName + ".xml";
    // Fixed once by the starting file. Includes at every depth are measured against this folder,
    // not against the folder of the file that includes them.
    baseFolder_ = fs::absolute(file).lexically_normal().parent_path();
    // The limits apply to each starting file, so a folder with many definitions does not add them
    // up.
    filesRead_ = 0;
    statementsRead_ = 0;
    std::vector<fs::path> chain;
    return Load(DatabaseId, file, chain, DBObject);
}

// DBObject is assigned only at the very end, so a failed load leaves the caller's pointer as it
// was.
bool CDBObjectFactory::Load(const std::string& DatabaseId, const fs::path& File,
                            std::vector<fs::path>& Chain, std::shared_ptr<IDBObject>& DBObject) {
    if (!conn_) {
        lastError_ = "The ADO connection reference has not been set.";
        return false;
    }
    if (!config_) {
        lastError_ = "The Config Settings reference has not been set.";
        return false;
    }
    const std::string fileName = File.string();
    // Counted before the file is opened, so every attempt counts, and a file included twice counts
    // twice.
    if (++filesRead_ > kMaxFilesPerLoad) {
        lastError_ = "Loading the definition reads more than " + std::to_string(kMaxFilesPerLoad) +
                     " files through its includes (at '" + fileName + "').";
        return false;
    }
    std::string content;
    pugi::xml_document doc;
    pugi::xml_parse_result parsed;
    std::ifstream in(File, std::ios::binary);
    // Both tests are needed, since on some platforms a stream opens on a directory without an
    // error.
    if (!in || !IsRegularFile(File)) {
        lastError_ = "Unable to load XML file '" + fileName +
                     "': The file could not be opened.\nLine #0, Column #0";
        return false;
    }
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // load_buffer parses a copy, so content stays intact for LineAndColumn to find the error
    // position.
    parsed = doc.load_buffer(content.data(), content.size());
    if (!parsed) {
        long line = 0, column = 0;
        LineAndColumn(content, parsed.offset, line, column);
        lastError_ = "Unable to load XML file '" + fileName + "': " + parsed.description() +
                     "\nLine #" + std::to_string(line) + ", Column #" + std::to_string(column);
        return false;
    }
    // The search takes the first match at any depth, so the element need not be the document's
    // root.
    const pugi::xml_node root = doc.select_node("//TAVODbObject").node();
    if (!root) {
        lastError_ = "The TAVODbObject node could not be found.";
        return false;
    }
    const std::string kind = Attribute(root, "ObjectType");
    if (kind.empty()) {
        lastError_ = "The ObjectType attribute could not be found.";
        return false;
    }
    // A missing Name element gives a null node, whose text is empty, so it ends in the same error
    // as an empty name.
    const std::string name = TextOf(ChildByName(root, "Name"));
    if (name.empty()) {
        lastError_ = "No object name was specified.";
        return false;
    }
    const std::string description = TextOf(ChildByName(root, "Description"));
    const std::string version = Attribute(root.child("Version"), "VersionNumber");
    if (version.empty()) {
        lastError_ = "No object version was specified.";
        return false;
    }
    // Stored absolute and normalized, the same form ResolveInclude produces, so that the search
    // for a cycle can compare paths directly.
    Chain.push_back(fs::absolute(File).lexically_normal());
    DBObjectStatements create, drop, alter;
    const bool listsLoaded =
        LoadStatementList(DatabaseId, File, "Create", name, doc, Chain, create) &&
        LoadStatementList(DatabaseId, File, "Drop", name, doc, Chain, drop) &&
        LoadStatementList(DatabaseId, File, "Alter", name, doc, Chain, alter);
    // Removed before the result is tested, so the chain is balanced on failure too.
    Chain.pop_back();
    if (!listsLoaded) return false;

    std::shared_ptr<IDBObject> object = MakeObject(kind);
    if (!object) {
        lastError_ = "Unknown ObjectType '" + kind + "' in '" + fileName + "'";
        return false;
    }
    object->SetAdoConnectionRef(conn_);
    object->SetConfigSettingsRef(config_);
    object->Initialize(name, description, version, std::move(create), std::move(drop),
                       std::move(alter));
    DBObject = std::move(object);
    return true;
}

bool CDBObjectFactory::ResolveInclude(const fs::path& File, const std::string& Include,
                                      fs::path& Resolved) {
    // Backslashes become slashes so that definitions written with Windows paths also resolve on
    // other platforms.
    const fs::path relative(vb::Replace(Include, "\\", "/"));
    // An include is relative to the file that names it, not to the base folder.
    const fs::path candidate = fs::absolute(File).lexically_normal().parent_path() / relative;
    Resolved = candidate.lexically_normal();
    // With base /defs and the file /defs/sub/a.xml, "..\b" resolves to /defs/b and gives "b",
    // which is accepted; "..\..\b" gives "../b" and is refused. An empty result means that no
    // relative path exists, and it must be tested before the first element is read.
    const fs::path inside = Resolved.lexically_relative(baseFolder_);
    const bool outside = relative.is_absolute() || relative.has_root_name() || inside.empty() ||
                         *inside.begin() == "..";
    if (outside) {
        lastError_ = "The included file '" + Include + "' of '" + File.string() +
                     "' is not inside the definition folder.";
        return false;
    }
    // Adding the extension changes only the last name, so the folder test above still holds.
    if (!IsRegularFile(Resolved) && IsRegularFile(Resolved.string() + ".xml")) Resolved += ".xml";
    return true;
}

bool CDBObjectFactory::FillPlaceholders(std::string& Text, const std::string& ObjectName) {
    // The object name goes in first, so the later searches run over the text that already contains
    // it.
    Text = vb::Replace(Text, "%DBOBJECTNAME%", ObjectName);
    const std::string connectionString = conn_->ConnectionString();
    // The value is checked only when its placeholder occurs; a statement without it loads whatever
    // the connection's database is called.
    if (Text.find("%DBNAME%") != std::string::npos) {
        const std::string database =
            MAdoHelper::GetConnectionStringValue(connectionString, "Database");
        if (!IsPlainName(database)) {
            lastError_ = "The database name '" + database +
                         "' of the connection cannot be placed into a statement of '" + ObjectName +
                         "'.";
            return false;
        }
        Text = vb::Replace(Text, "%DBNAME%", database);
    }
    if (Text.find("%DBSERVERNAME%") != std::string::npos) {
        std::string server = MAdoHelper::GetConnectionStringValue(connectionString, "Server");
        // Must come before the name test, which would refuse the parentheses of "(local)".
        if (vb::UCase(server) == "(LOCAL)") server = MSchemaHelper::ComputerName();
        if (!IsPlainName(server)) {
            lastError_ = "The server name '" + server +
                         "' of the connection cannot be placed into a statement of '" + ObjectName +
                         "'.";
            return false;
        }
        Text = vb::Replace(Text, "%DBSERVERNAME%", server);
    }
    return true;
}

bool CDBObjectFactory::LoadStatementList(const std::string& DatabaseId, const fs::path& File,
                                         const std::string& ListName, const std::string& ObjectName,
                                         const pugi::xml_node& Document,
                                         std::vector<fs::path>& Chain, DBObjectStatements& List) {
    List.clear();
    pugi::xml_node listNode;
    for (const pugi::xpath_node& n :
         Document.select_nodes(("//TAVODbObject/" + ListName + "Statements").c_str())) {
        // The first list whose Id matches is used; further lists with the same Id are not read.
        if (SameText(Attribute(n.node(), "Id"), DatabaseId)) {
            listNode = n.node();
            break;
        }
    }
    // A definition without a list for this database is no error; the list simply stays empty.
    if (!listNode) return true;
    for (pugi::xml_node element : listNode.children()) {
        if (element.type() != pugi::node_element || !SameText(element.name(), "Statement"))
            continue;
        const std::string description = Attribute(element, "Description");
        const std::string reportErrorText = vb::LCase(Attribute(element, "reportError"));
        // Errors are reported unless the attribute says "no" or "false"; an absent attribute
        // therefore means yes.
        const bool reportError = reportErrorText != "no" && reportErrorText != "false";
        const std::string include = Attribute(element, "IncludeDbObjectFilename");
        if (!include.empty()) {
            fs::path included;
            if (!ResolveInclude(File, include, included)) return false;
            // Only files still open on the current path are compared, so two statements may
            // include the same file one after the other without it being a cycle.
            if (std::find(Chain.begin(), Chain.end(), included) != Chain.end()) {
                lastError_ = "The file '" + included.string() + "' includes itself through '" +
                             File.string() + "'.";
                return false;
            }
            if (Chain.size() >= kMaxIncludeDepth) {
                lastError_ = "Includes of definition files nest deeper than " +
                             std::to_string(kMaxIncludeDepth) + " levels at '" + File.string() +
                             "'.";
                return false;
            }
            std::shared_ptr<IDBObject> includedObject;
            // An include must be a complete definition with kind, name and version, and all three
            // of its lists are loaded although one is used. Its placeholders are filled with its
            // own object name, not with that of the including file.
            if (!Load(DatabaseId, included, Chain, includedObject)) return false;
            const DBObjectStatements statements =
                ListName == "Create" ? includedObject->ObjectStatementsCreate()
                : ListName == "Drop" ? includedObject->ObjectStatementsDrop()
                                     : includedObject->ObjectStatementsAlter();
            for (const CDBObjectStatement& s : statements) {
                if (!CountStatement(File)) return false;
                List.emplace_back(s.SQLStatement(), s.Description());
            }
        }
        // A statement may have both an include and text of its own; the included statements then
        // come first.
        std::string text = TextOf(element);
        if (text.empty()) continue;
        // The parser's default options turn literal line endings into "\n", so this yields "\r\n"
        // without doubling a carriage return.
        text = vb::Replace(text, "\n", "\r\n");
        if (!FillPlaceholders(text, ObjectName)) return false;
        if (!CountStatement(File)) return false;
        List.emplace_back(std::move(text), description, reportError);
    }
    return true;
}

// Counts first and then compares, so the statement that reaches the limit exactly is still
// accepted.
bool CDBObjectFactory::CountStatement(const fs::path& File) {
    if (++statementsRead_ <= kMaxStatementsPerLoad) return true;
    lastError_ = "Loading the definition gathers more than " +
                 std::to_string(kMaxStatementsPerLoad) + " statements through its includes (at '" +
                 File.string() + "').";
    return false;
}

bool CDBObjectFactory::LoadFromXMLPath(const std::string& DatabaseId, const std::string& XMLPath,
                                       EDBObjectTypes DBObjectType,
                                       std::vector<std::shared_ptr<IDBObject>>& DBObjectList) {
    DBObjectList.clear();
    lastError_.clear();
    std::vector<fs::path> files;
    std::error_code ec;
    // The error_code forms keep file system errors from being thrown during the walk.
    for (fs::directory_iterator it(XMLPath, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (it->is_regular_file(ec) && vb::UCase(it->path().extension().string()) == ".XML" &&
            name.front() != '.')
            files.push_back(it->path());
    }
    // Directory order is unspecified, so sorting by name without regard to case gives the objects
    // a predictable order.
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
        return vb::UCase(a.filename().string()) < vb::UCase(b.filename().string());
    });
    for (const fs::path& file : files) {
        std::shared_ptr<IDBObject> object;
        // One file that fails ends the whole load, even if its kind was not asked for, since the
        // kind is known only after loading. Objects added before it stay in the list.
        if (!LoadFromXMLFile(DatabaseId, DBObjectType, file.string(), object)) return false;
        const bool kindMatches =
            DBObjectType == EDBObjectTypes_All || DBObjectType == object->ObjectType();
        const bool hasStatements = object->ObjectStatementsCreateCount() > 0 ||
                                   object->ObjectStatementsDropCount() > 0 ||
                                   object->ObjectStatementsAlterCount() > 0;
        // Definitions with no statement for this database in any list are left out without an
        // error.
        if (kindMatches && hasStatements) DBObjectList.push_back(std::move(object));
    }
    return true;
}

}  // namespace tavo

/*
 * Builds the navigation tree as a flat list of nodes, each naming its parent by key. Two constant
 * tables supply the entries: one holds the menus and functions, the other the table viewers, which
 * BuildMenu inserts directly after their branch. BuildMenu walks the main table once and leaves
 * out rows by permission and by database; NodeOf derives the picture and the expansion from the
 * key alone. The order of the rows is the order of the nodes, so a parent must stand before its
 * children.
 */
#include "shell/MNavigationMenu.h"

#include <array>
#include <string_view>

namespace tavo::MNavigationMenu {
namespace {

// The permission a row falls under: ChargeBack rows need allowCBAdmin, SysAdmin rows need
// allowSysAdmin, and Root needs none. Below the root each row has the same block as its parent, so
// leaving out a block removes whole branches and leaves no node without its parent. With both
// permissions off, the main node alone remains.
enum class Block { Root, ChargeBack, SysAdmin };

/// The databases an entry needs: any; SQL Server only; the databases the
/// load archive runs on (SQL Server, SQLite, PostgreSQL).
enum class Needs { Any, SqlServer, ArchiveDatabase };

// One entry of the main table. The size in the array's type must grow with the rows: a size larger
// than the number of rows would leave entries with null pointers, from which BuildMenu cannot make
// strings.
struct MainRow {
    // The prefix matters: a key that begins with "KEY_MENU_" is treated as a branch and gets the
    // folder pictures.
    const char* key;
    const char* caption;
    // The key of a row further up in the table; "" for the root.
    const char* parent;
    Block block;
    // Only rows without children carry a need other than Any. A branch with such a need could be
    // left out while its children were still added.
    Needs needs;
};

// These three numbers are compared with what the DBTypeReader returns, so they must stay equal to
// the database type numbers it uses.
constexpr long SqlServerType = 3;
constexpr long SQLiteType = 4;
constexpr long PostgreSQLType = 5;

// The main table in order of addition; the table viewers follow the row
// "KEY_MENU_TABLEVIEW".
constexpr std::array<MainRow, 44> MainRows{{
    {"KEY_MENU_MAIN", "TAVO Administration Options", "", Block::Root, Needs::Any},
    {"KEY_MENU_CHARGEBACK", "Chargeback Administration", "KEY_MENU_MAIN", Block::ChargeBack,
     Needs::Any},
    {"KEY_MENU_CHARGEBACK_MAINT_TABLE", "Chargeback Table Maintenance", "KEY_MENU_CHARGEBACK",
     Block::ChargeBack, Needs::Any},
    {"KEY_MAINT_CLIENT", "Clients", "KEY_MENU_CHARGEBACK_MAINT_TABLE", Block::ChargeBack,
     Needs::Any},
    {"KEY_MAINT_RATE", "Rate Codes", "KEY_MENU_CHARGEBACK_MAINT_TABLE", Block::ChargeBack,
     Needs::Any},
    {"KEY_MAINT_RATEGROUP", "Rate Groups", "KEY_MENU_CHARGEBACK_MAINT_TABLE", Block::ChargeBack,
     Needs::Any},
    {"KEY_MAINT_CBTABLES", "Table Manager", "KEY_MENU_CHARGEBACK_MAINT_TABLE", Block::ChargeBack,
     Needs::Any},
    {"KEY_MAINT_ACCTCODESTRUCT", "Account Code Structure", "KEY_MENU_CHARGEBACK_MAINT_TABLE",
     Block::ChargeBack, Needs::Any},
    {"KEY_MAINT_CALENDAR", "Calendar", "KEY_MENU_CHARGEBACK_MAINT_TABLE", Block::ChargeBack,
     Needs::Any},
    {"KEY_MENU_PROCESSING", "Processing", "KEY_MENU_CHARGEBACK", Block::ChargeBack, Needs::Any},
    {"KEY_PROCESS_DEFINITIONS", "Process Definitions", "KEY_MENU_PROCESSING", Block::ChargeBack,
     Needs::Any},
    {"KEY_PROCESS_CPUNORM", "CPU Normalization", "KEY_MENU_PROCESSING", Block::ChargeBack,
     Needs::Any},
    {"KEY_PROCESS_CEBUILDER", "Conversion Builder", "KEY_MENU_PROCESSING", Block::ChargeBack,
     Needs::Any},
    {"KEY_PROCESS_EVENTVIEWER", "Event Viewer", "KEY_MENU_PROCESSING", Block::ChargeBack,
     Needs::Any},
    {"KEY_MENU_DATALOAD", "Database Loading", "KEY_MENU_CHARGEBACK", Block::ChargeBack, Needs::Any},
    {"KEY_DATALOAD_TRACKING", "Load Tracking", "KEY_MENU_DATALOAD", Block::ChargeBack, Needs::Any},
    {"KEY_DATALOAD_ARCHIVING", "Load Archiving & Purging", "KEY_MENU_DATALOAD", Block::ChargeBack,
     Needs::ArchiveDatabase},
    {"KEY_DATALOAD_TAVOCBS", "From TAVO Server", "KEY_MENU_DATALOAD", Block::ChargeBack,
     Needs::Any},
    {"KEY_DATALOAD_TAVOMVS", "From TAVO Mainframe", "KEY_MENU_DATALOAD", Block::ChargeBack,
     Needs::Any},
    {"KEY_DATALOAD_TAVODT", "From TAVO Desktop", "KEY_MENU_DATALOAD", Block::ChargeBack,
     Needs::Any},
    {"KEY_MAINT_RATEIDENTIFIERS", "Update Rate Identifiers", "KEY_MENU_DATALOAD", Block::ChargeBack,
     Needs::Any},
    {"KEY_MENU_SYSADMIN", "System Administration", "KEY_MENU_MAIN", Block::SysAdmin, Needs::Any},
    {"KEY_MAINT_WEBDSN", "TAVO Data Source Maintenance", "KEY_MENU_SYSADMIN", Block::SysAdmin,
     Needs::Any},
    {"KEY_MENU_DATABASE", "Database", "KEY_MENU_SYSADMIN", Block::SysAdmin, Needs::Any},
    {"KEY_MAINT_DBTABLES", "Database Table Manager", "KEY_MENU_DATABASE", Block::SysAdmin,
     Needs::Any},
    {"KEY_MAINT_DBOBJECTS", "Database Objects Manager", "KEY_MENU_DATABASE", Block::SysAdmin,
     Needs::Any},
    {"KEY_MAINT_DBINITIALIZE", "Initialize Database", "KEY_MENU_DATABASE", Block::SysAdmin,
     Needs::Any},
    {"KEY_MAINT_DBUPGRADE", "Upgrade Database", "KEY_MENU_DATABASE", Block::SysAdmin, Needs::Any},
    {"KEY_MAINT_DBSPEXEC", "Execute Stored Procedure", "KEY_MENU_DATABASE", Block::SysAdmin,
     Needs::SqlServer},
    {"KEY_DATABASE_PROFILER", "Database Profiler", "KEY_MENU_DATABASE", Block::SysAdmin,
     Needs::Any},
    {"KEY_MENU_TABLEVIEW", "Table Viewers", "KEY_MENU_DATABASE", Block::SysAdmin, Needs::Any},
    {"KEY_MAINT_CONFIG", "Configuration Information", "KEY_MENU_SYSADMIN", Block::SysAdmin,
     Needs::Any},
    {"KEY_MAINT_IDENTDESC", "Identifiers Maintenance", "KEY_MENU_SYSADMIN", Block::SysAdmin,
     Needs::Any},
    {"KEY_MENU_USERSANDGROUPS", "Users and Groups", "KEY_MENU_SYSADMIN", Block::SysAdmin,
     Needs::Any},
    {"KEY_MAINT_USERS", "Users", "KEY_MENU_USERSANDGROUPS", Block::SysAdmin, Needs::Any},
    {"KEY_MAINT_GROUPS", "Groups", "KEY_MENU_USERSANDGROUPS", Block::SysAdmin, Needs::Any},
    {"KEY_MENU_REPORTMAINT", "Reporting", "KEY_MENU_SYSADMIN", Block::SysAdmin, Needs::Any},
    {"KEY_MAINT_REPORTLIST", "Reports", "KEY_MENU_REPORTMAINT", Block::SysAdmin, Needs::Any},
    {"KEY_MAINT_REPORTGROUPS", "Report Groups", "KEY_MENU_REPORTMAINT", Block::SysAdmin,
     Needs::Any},
    {"KEY_MAINT_REPORTDISTRIBUTION", "Report Distribution", "KEY_MENU_REPORTMAINT", Block::SysAdmin,
     Needs::Any},
    {"KEY_MAINT_HEADLINE", "Web Reporting Headlines", "KEY_MENU_REPORTMAINT", Block::SysAdmin,
     Needs::Any},
    {"KEY_MAINT_RESTARTIIS", "Restart IIS Service", "KEY_MENU_REPORTMAINT", Block::SysAdmin,
     Needs::Any},
    {"KEY_MAINT_DEPLOYREPORTIMAGE", "Deploy Reporting Services Report Image",
     "KEY_MENU_REPORTMAINT", Block::SysAdmin, Needs::Any},
    {"KEY_MAINT_EVENTVIEWER", "Event Viewer", "KEY_MENU_SYSADMIN", Block::SysAdmin, Needs::Any},
}};

// One table viewer. It stores no parent, block or need, because BuildMenu hangs each viewer under
// the "KEY_MENU_TABLEVIEW" row and adds them only together with it.
struct TableViewRow {
    const char* key;
    const char* caption;
    // Cannot be worked out from the position: "Configuration Options" is the twelfth row but has
    // id 13. The ids are unique and none is 0, which TableViewTableId returns for "no viewer".
    long tableId;
};

// The table viewers in order of addition (not in table-id order).
constexpr std::array<TableViewRow, 50> TableViewRows{{
    {"KEY_TABLEVIEW_AUDIT_CLIENT", "Audit - Client", 1},
    {"KEY_TABLEVIEW_AUDIT_CLIENTCONTACT", "Audit - Client Contact", 2},
    {"KEY_TABLEVIEW_AUDIT_CLIENTCONTACTNUMBER", "Audit - Client Contact Number", 3},
    {"KEY_TABLEVIEW_AUDIT_RATE", "Audit - Rate", 4},
    {"KEY_TABLEVIEW_AUDIT_TRANSACTION", "Audit - Transaction", 5},
    {"KEY_TABLEVIEW_CALENDAR", "Calendar", 6},
    {"KEY_TABLEVIEW_CLIENT", "Client", 7},
    {"KEY_TABLEVIEW_CLIENTBUDGET", "Client Budget", 8},
    {"KEY_TABLEVIEW_CLIENTCONTACT", "Client Contact", 9},
    {"KEY_TABLEVIEW_CLIENTCONTACTNUM", "Client Contact Numbers", 10},
    {"KEY_TABLEVIEW_CONFIG", "Configuration - General", 11},
    {"KEY_TABLEVIEW_CONFIGOPTIONS", "Configuration Options", 13},
    {"KEY_TABLEVIEW_ACCTCODESTRUCT", "Configuration - Account Code Structure", 12},
    {"KEY_TABLEVIEW_CPUNORMALIZATION", "CPU Normalization", 14},
    {"KEY_TABLEVIEW_DETAIL", "Detail", 15},
    {"KEY_TABLEVIEW_DETAILIDENT", "Detail Ident", 17},
    {"KEY_TABLEVIEW_HEADLINE", "Headline", 18},
    {"KEY_TABLEVIEW_IDENT", "Ident", 16},
    {"KEY_TABLEVIEW_INPSRCMACHINELIST", "Input Sources: Machine List", 19},
    {"KEY_TABLEVIEW_INPSRCCATEGORY", "Input Sources: Categories", 20},
    {"KEY_TABLEVIEW_INPSRCCATEGORYSOURCE", "Input Sources: Source-To-Categories", 21},
    {"KEY_TABLEVIEW_LANGUAGE", "Language", 22},
    {"KEY_TABLEVIEW_LOADTRACKING", "Load Tracking", 23},
    {"KEY_TABLEVIEW_RATE", "Rate", 24},
    {"KEY_TABLEVIEW_RATEGROUP", "Rate Group", 25},
    {"KEY_TABLEVIEW_RATEIDENTIFIERS", "Rate Identifiers", 26},
    {"KEY_TABLEVIEW_RATETORATEGROUP", "Rate To Rate Group", 27},
    {"KEY_TABLEVIEW_RATESHIFT", "Rate Shift", 28},
    {"KEY_TABLEVIEW_REPORT", "Report", 29},
    {"KEY_TABLEVIEW_REPORTGROUP", "Report Group", 31},
    {"KEY_TABLEVIEW_REPORTSTART", "Report Start", 32},
    {"KEY_TABLEVIEW_REPORTTOREPORTGROUP", "Report To Report Group", 33},
    {"KEY_TABLEVIEW_REPORTCUSTOMFIELDS", "Report Custom Fields", 34},
    {"KEY_TABLEVIEW_REPORTDISTRIBUTION", "Report Distribution", 50},
    {"KEY_TABLEVIEW_REPORTDISTRIBUTIONCYCLE", "Report Distribution Cycle", 49},
    {"KEY_TABLEVIEW_REPORTDISTRIBUTIONPARM", "Report Distribution Parm", 51},
    {"KEY_TABLEVIEW_REPORTDISTRIBUTIONTYPE", "Report Distribution Type", 52},
    {"KEY_TABLEVIEW_RESOURCEUTIL", "Resource Utilization", 35},
    {"KEY_TABLEVIEW_SUMMARY", "Summary", 36},
    {"KEY_TABLEVIEW_SUMMARYDAILY", "Summary Daily", 37},
    {"KEY_TABLEVIEW_SUMMARYTODETAIL", "Summary To Detail", 38},
    {"KEY_TABLEVIEW_TRANSACTION", "Transaction", 39},
    {"KEY_TABLEVIEW_USER", "User", 40},
    {"KEY_TABLEVIEW_USERCONFIGOPTIONS", "User Configuration Options", 41},
    {"KEY_TABLEVIEW_USERFAVORITES", "User Favorites", 42},
    {"KEY_TABLEVIEW_USERGROUP", "User Group", 43},
    {"KEY_TABLEVIEW_USERGROUPACCOUNT", "User Group Account", 46},
    {"KEY_TABLEVIEW_USERGROUPCONFIGOPTIONS", "User Group Configuration Options", 44},
    {"KEY_TABLEVIEW_USERGROUPREPORT", "User Group Report", 47},
    {"KEY_TABLEVIEW_USERGROUPACCOUNTSTRUCTURE", "User Group Account Structure", 48},
}};

// Branches that start expanded; the others start collapsed.
bool StartsExpanded(std::string_view key) {
    // Each of these has its ancestors in the list too, so all four are open to view at the start.
    // "KEY_MENU_DATALOAD" is not listed and starts collapsed.
    return key == "KEY_MENU_MAIN" || key == "KEY_MENU_CHARGEBACK" ||
           key == "KEY_MENU_CHARGEBACK_MAINT_TABLE" || key == "KEY_MENU_PROCESSING";
}

// Makes the node for a row of either table. A key that is no branch keeps the pictures that
// MenuNode starts with.
MenuNode NodeOf(const char* key, const char* caption, const char* parent) {
    MenuNode node{key, caption, parent};
    if (IsBranchKey(node.key)) {
        node.picture = PictureFolderClosed;
        node.selectedPicture = PictureFolderOpen;
    }
    node.expanded = StartsExpanded(node.key);
    return node;
}

// Whether the database allows the entry; the type is read afresh for each
// entry. A type that cannot be read counts as SQL Server: the entry is added.
bool Allowed(Needs needs, const DBTypeReader& dbType) {
    // The reader is not called for an entry that any database allows. An empty reader allows
    // everything, which AllKeys uses to get the full list.
    if (needs == Needs::Any || !dbType) return true;
    long type = SqlServerType;
    try {
        type = dbType();
    } catch (...) {
        // Catches every exception type, so a failing reader cannot stop the menu from being built.
        return true;
    }
    if (needs == Needs::SqlServer) return type == SqlServerType;
    // Reached only for ArchiveDatabase. A further value added to Needs would also end here unless
    // it gets its own test above.
    return type == SqlServerType || type == SQLiteType || type == PostgreSQLType;
}

}  // namespace

bool IsBranchKey(const std::string& key) {
    // Goes by the name alone: "KEY_MENU_DATABASE" is a branch, "KEY_MAINT_DBTABLES" is not.
    // Whether the node has children plays no part.
    return key.starts_with("KEY_MENU_");
}

// Goes through the main table once and applies the permissions before the database test. With both
// permissions on SQL Server the result has 94 nodes, 44 from the main table and 50 viewers; on
// SQLite it has 93, because "Execute Stored Procedure" is left out.
std::vector<MenuNode> BuildMenu(bool allowCBAdmin, bool allowSysAdmin, const DBTypeReader& dbType) {
    std::vector<MenuNode> nodes;
    for (const MainRow& row : MainRows) {
        if (row.block == Block::ChargeBack && !allowCBAdmin) continue;
        if (row.block == Block::SysAdmin && !allowSysAdmin) continue;
        // Comes after the permission tests, so the database type is not read for a row the user
        // may not see.
        if (!Allowed(row.needs, dbType)) continue;
        nodes.push_back(NodeOf(row.key, row.caption, row.parent));
        // The string_view makes this a comparison of characters; two plain pointers would be
        // compared by address.
        if (std::string_view(row.key) != "KEY_MENU_TABLEVIEW") continue;
        // Reached only when the branch itself was added, so the viewers need no tests of their own
        // and disappear with the system administration block.
        for (const TableViewRow& viewer : TableViewRows)
            nodes.push_back(NodeOf(viewer.key, viewer.caption, row.key));
    }
    return nodes;
}

// Searches the viewer table for exactly this key, letter case included: "KEY_TABLEVIEW_IDENT"
// gives 16, while a main table key such as "KEY_MAINT_CLIENT" gives 0.
long TableViewTableId(const std::string& key) {
    for (const TableViewRow& viewer : TableViewRows)
        if (key == viewer.key) return viewer.tableId;
    return 0;
}

// Gives the keys of the complete menu in tree order, whatever the user or the database. It builds
// the menu with both permissions and no reader, so a row added to either table appears here
// without further work.
std::vector<std::string> AllKeys() {
    std::vector<std::string> keys;
    for (const MenuNode& node : BuildMenu(true, true, {})) keys.push_back(node.key);
    return keys;
}

}  // namespace tavo::MNavigationMenu
